#pragma once
// One visitor out of several lambdas, for std::visit over the viewport commands and input events.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

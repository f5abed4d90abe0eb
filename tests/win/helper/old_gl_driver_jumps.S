// The old-driver test driver's pass-through exports (old_gl_driver.cpp): each a jump through a pointer
// that the driver fills from the system's opengl32.dll when it is loaded.
#define PASS(name) .globl name; name: jmp *real_##name(%rip);
  .text
#include "old_gl_driver_exports.inc"
#undef PASS

#define PASS(name) .globl real_##name; .balign 8; real_##name: .quad 0;
  .data
#include "old_gl_driver_exports.inc"
#undef PASS

#define PASS(name) .ascii " -export:" #name;
  .section .drectve
#include "old_gl_driver_exports.inc"
#undef PASS

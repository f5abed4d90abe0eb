// The replacement of the shared files and the name rule of their clean-up, on the system's own calls
// with a fault put in front of one of them.
#include "native/shared_file.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "native/clipboard_payload.hpp"
#include "full_disk.hpp"
#include "test_dirs.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <cerrno>
#endif

namespace fs = std::filesystem;

namespace {

struct NameCase {
  const char* prefix;
  const char* suffix;
  std::u16string name;  // UTF-16 code units, so a lone surrogate can stand in it
  std::optional<std::uint32_t> pid;
};

// Names as NTFS holds them: any 16-bit units, an unpaired surrogate among them.
const NameCase name_cases[] = {
    {"updates-", ".tmp", u"updates-1234.tmp", 1234},
    {"updates-", ".tmp", u"updates-4294967295.tmp", 4294967295u},
    {"settings.json.tmp-", "", u"settings.json.tmp-77", 77},
    {"updates-", ".tmp", u"updates-4294967296.tmp", std::nullopt},  // beyond any process id
    {"updates-", ".tmp", u"updates-0.tmp", std::nullopt},
    {"updates-", ".tmp", u"updates-012.tmp", std::nullopt},
    {"updates-", ".tmp", u"updates-.tmp", std::nullopt},
    {"updates-", ".tmp", u"updates--5.tmp", std::nullopt},
    {"updates-", ".tmp", u"updates-+5.tmp", std::nullopt},
    {"updates-", ".tmp", u"updates-1 2.tmp", std::nullopt},
    {"updates-", ".tmp", u"Updates-12.tmp", std::nullopt},
    {"updates-", ".tmp", u"updates-12.tmp.x", std::nullopt},
    {"updates-", ".tmp", u"updates-12", std::nullopt},
    {"settings.json.tmp-", "", u"settings.json.tmp-", std::nullopt},
    {"settings.json.tmp-", "", u"settings.json.tmp-12ab", std::nullopt},
    {"updates-", ".tmp", u"updates-\uFF11\uFF12.tmp", std::nullopt},  // full-width digits
    {"updates-", ".tmp", u"updates-\u0661.tmp", std::nullopt},        // an Arabic-Indic digit
    {"updates-", ".tmp", u"updates-12\U0001F600.tmp", std::nullopt},  // a proper pair
    {"updates-", ".tmp", u"updates-12" u"\xD800" u".tmp", std::nullopt},
    {"updates-", ".tmp", u"updates-" u"\xDC00" u".tmp", std::nullopt},
    {"updates-", ".tmp", u"updates-12.tmp" u"\xD800", std::nullopt},
    {"updates-", ".tmp", u"\xDBFF" u"updates-12.tmp", std::nullopt},
    {"updates-", ".tmp", u"update" u"\xDFFF" u"-12.tmp", std::nullopt},
    {"settings.json.tmp-", "", u"settings.json.tmp-77" u"\xDBFF", std::nullopt},
    {"updates-", ".tmp", u"\xD800", std::nullopt},
};

template <class Char>
std::optional<std::uint32_t> pid_of(const std::basic_string<Char>& name, const NameCase& c) {
  try {
    return temp_file_process_id(std::basic_string_view<Char>(name), c.prefix, c.suffix);
  } catch (const std::exception& e) {
    ADD_FAILURE() << "threw: " << e.what();
    return std::nullopt;
  }
}

TEST(TempFileName, AcceptsExactlyOurNamesAndNeverThrows) {
  for (std::size_t i = 0; i < std::size(name_cases); ++i) {
    const NameCase& c = name_cases[i];
    // wchar_t is the system's own name type on Windows.
    EXPECT_EQ(pid_of(std::wstring(c.name.begin(), c.name.end()), c), c.pid) << "case " << i;
    EXPECT_EQ(pid_of(c.name, c), c.pid) << "case " << i;
    if (std::ranges::all_of(c.name, [](char16_t u) { return u < 0x80; })) {
      EXPECT_EQ(pid_of(std::string(c.name.begin(), c.name.end()), c), c.pid) << "case " << i;
    }
  }
}

// The system's calls, each with a hook that may take its place.
struct Hooked {
  FileCalls calls;
  std::size_t written = 0;
  int writes = 0, flushes = 0, renames = 0;
  Hooked(const Hooked&) = delete;  // the calls point at this record
  Hooked& operator=(const Hooked&) = delete;
  explicit Hooked(std::function<unsigned long(std::intptr_t, const char*, std::size_t, std::size_t&)> write = {},
                  std::function<unsigned long(std::intptr_t)> flush = {},
                  std::function<unsigned long(std::intptr_t, const fs::path&, const fs::path&)> rename = {}) {
    calls.write = [this, write](std::intptr_t f, const char* d, std::size_t n, std::size_t& w) {
      const bool first = writes++ == 0;
      const unsigned long code = write && first ? write(f, d, n, w) : system_file_calls().write(f, d, n, w);
      if (!code) written += w;
      return code;
    };
    calls.flush = [this, flush](std::intptr_t f) {
      ++flushes;
      return flush ? flush(f) : system_file_calls().flush(f);
    };
    calls.rename = [this, rename](std::intptr_t f, const fs::path& temp, const fs::path& target) {
      ++renames;
      return rename ? rename(f, temp, target) : system_file_calls().rename(f, temp, target);
    };
  }
};

struct Replacement {
  TempDir dir;
  fs::path temp = dir.path() / "target.tmp";
  fs::path target = dir.path() / "target.json";
  Replacement() { write_bytes(target, "old"); }
  std::string names(const fs::path& p) const { return " (" + path_text(p) + ")"; }
};

#if defined(_WIN32)
// A rename through the handle as Wine knows it (FileRenameInfo): Wine refuses the POSIX-semantics form,
// and the classic rename by name that then stands in has no handle to flush.
unsigned long rename_through_handle(std::intptr_t file, const fs::path&, const fs::path& target) {
  const std::wstring name = fs::absolute(target).native();
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFO, FileName) + (name.size() + 1) * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end() + 1, info->FileName);
  return SetFileInformationByHandle(reinterpret_cast<HANDLE>(file), FileRenameInfo, info,
                                    static_cast<DWORD>(buffer.size()))
             ? 0
             : GetLastError();
}
#else
unsigned long rename_through_handle(std::intptr_t file, const fs::path& temp, const fs::path& target) {
  return system_file_calls().rename(file, temp, target);
}
#endif

// The data is on the disk before the rename can name it, and the rename is flushed through the renamed
// file's own handle after it.
TEST(ReplaceSharedFile, FlushesTheDataBeforeTheRenameAndTheRenamedFileAfterIt) {
  Replacement r;
  struct Seen {
    std::size_t written;
    std::string target;
  };
  std::vector<Seen> at_flush;
  Hooked hooked(
      {},
      [&](std::intptr_t f) {
        at_flush.push_back({hooked.written, read_shared(r.target).value_or("(unreadable)")});
        return system_file_calls().flush(f);
      },
      rename_through_handle);
  const auto result = replace_file(r.temp, r.target, "new bytes", hooked.calls);
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(at_flush.size(), 2u);
  EXPECT_EQ(at_flush[0].written, 9u);
  EXPECT_EQ(at_flush[0].target, "old");
  EXPECT_EQ(at_flush[1].target, "new bytes");
  EXPECT_EQ(hooked.renames, 1);
  EXPECT_EQ(read_bytes(r.target), "new bytes");
  EXPECT_FALSE(fs::exists(r.temp));
}

// The rename has happened, so it is not tried again; the save is reported failed, since its bytes may
// not have reached the disk.
TEST(ReplaceSharedFile, AFailedFlushOfTheRenamedFileFailsTheSaveWithoutARetry) {
  Replacement r;
  const unsigned long some_error = 5;  // EIO, ERROR_ACCESS_DENIED
  int flushes = 0;
  Hooked hooked({}, [&](std::intptr_t f) { return ++flushes == 2 ? some_error : system_file_calls().flush(f); },
                rename_through_handle);
  const auto result = replace_file(r.temp, r.target, "new bytes", hooked.calls);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().ends_with(r.names(r.target))) << result.error();
  EXPECT_EQ(hooked.renames, 1);
  EXPECT_EQ(read_bytes(r.target), "new bytes");
}

#if defined(_WIN32)
constexpr unsigned long passing_hold = ERROR_SHARING_VIOLATION;
#else
constexpr unsigned long passing_hold = EBUSY;
#endif

// How often a refused rename is tried: a hold that passes is waited out, one that lasts only up to the
// limit, and a refusal that trying again cannot mend only once, with its own text and the target's path.
TEST(ReplaceSharedFile, ARenameIsTriedAgainOnlyWhereWaitingCanMendIt) {
  struct Case {
    const char* what;
    std::vector<unsigned long> answers;  // the rename's answers before the system's own call
    bool forever;                        // the last answer stays
    bool read_only;                      // the target has the read-only attribute (on Windows)
    bool saved;
    int renames;
  };
  const Case cases[] = {
      {"a hold that passes", {passing_hold, passing_hold}, false, false, true, 3},
      {"a hold that lasts", {passing_hold}, true, false, false, replace_tries},
#if defined(_WIN32)
      {"a lock that passes", {ERROR_LOCK_VIOLATION}, false, false, true, 2},
      // The target opens for deletion, so what refused it (an open handle, under the classic rules) has let go.
      {"an access denial that passes", {ERROR_ACCESS_DENIED}, false, false, true, 2},
      {"a read-only target", {ERROR_ACCESS_DENIED}, true, true, false, 1},
      {"an error that no wait mends", {ERROR_DISK_FULL}, true, false, false, 1},
#else
      {"no permission", {EACCES}, true, false, false, 1},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Replacement r;
#if defined(_WIN32)
    if (c.read_only) {
      ASSERT_TRUE(SetFileAttributesW(r.target.c_str(), FILE_ATTRIBUTE_READONLY));
    }
#endif
    std::size_t answered = 0;
    Hooked hooked({}, {}, [&](std::intptr_t f, const fs::path& temp, const fs::path& target) {
      if (answered < c.answers.size()) return c.answers[answered++];
      if (c.forever) return c.answers.back();
      return system_file_calls().rename(f, temp, target);
    });
    const auto result = replace_file(r.temp, r.target, "new", hooked.calls);
    EXPECT_EQ(hooked.renames, c.renames);
    EXPECT_EQ(result.has_value(), c.saved) << (result ? "" : result.error());
    EXPECT_EQ(read_bytes(r.target), c.saved ? "new" : "old");
    if (!result) {
      EXPECT_TRUE(result.error().ends_with(r.names(r.target))) << result.error();
      EXPECT_GT(result.error().size(), r.names(r.target).size()) << "the system's text";
    }
#if defined(_WIN32)
    if (c.read_only) {
      // The same refusal as the check before a write gives.
      const auto checked = check_replaceable(r.target);
      ASSERT_FALSE(checked);
      if (!result) {
        EXPECT_EQ(result.error(), checked.error());
      }
      SetFileAttributesW(r.target.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
#endif
  }
}

#if defined(_WIN32)
// FlushFileBuffers needs a handle with write access: a flush that reports success without calling it
// passes on such a handle.
TEST(ReplaceSharedFile, TheSystemFlushNeedsWriteAccess) {
  TempDir dir;
  const fs::path file = dir.path() / "f";
  write_bytes(file, "bytes");
  for (const DWORD access : {DWORD(GENERIC_READ), DWORD(GENERIC_WRITE)}) {
    HANDLE h = CreateFileW(file.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    const unsigned long code = system_file_calls().flush(reinterpret_cast<std::intptr_t>(h));
    CloseHandle(h);
    if (access == GENERIC_READ) {
      EXPECT_NE(code, 0u) << "flushed through a handle without write access";
    } else {
      EXPECT_EQ(code, 0u);
    }
  }
}

TEST(ReplaceSharedFile, OnlyAReadOnlyTargetIsKnownToRefuseBeforehand) {
  Replacement r;
  EXPECT_TRUE(check_replaceable(r.target));
  EXPECT_TRUE(check_replaceable(r.dir.path() / "missing.json"));
  ASSERT_TRUE(SetFileAttributesW(r.target.c_str(), FILE_ATTRIBUTE_READONLY));
  const auto refused = check_replaceable(r.target);
  SetFileAttributesW(r.target.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().ends_with(r.names(r.target))) << refused.error();
}
#endif

// A write that takes nothing, a failed write and a failed flush are failed saves: the temporary file is
// named, the target keeps its old bytes, and nothing is tried again.
TEST(ReplaceSharedFile, AFailureOnTheTemporaryFileNamesItAndLeavesTheTarget) {
  const unsigned long some_error = 5;  // EIO, ERROR_ACCESS_DENIED
  struct Case {
    const char* what;
    Hooked hooked;
  };
  Case cases[] = {
      {"a write that takes nothing", Hooked([](std::intptr_t, const char*, std::size_t, std::size_t& w) {
         w = 0;
         return 0ul;
       })},
      {"a failed write",
       Hooked([&](std::intptr_t, const char*, std::size_t, std::size_t&) { return some_error; })},
      {"a failed flush", Hooked({}, [&](std::intptr_t) { return some_error; })},
  };
  for (Case& c : cases) {
    Replacement r;
    const auto result = replace_file(r.temp, r.target, "new bytes", c.hooked.calls);
    ASSERT_FALSE(result) << c.what;
    EXPECT_TRUE(result.error().ends_with(r.names(r.temp))) << c.what << ": " << result.error();
    EXPECT_GT(result.error().size(), r.names(r.temp).size()) << c.what << ": the system's text";
    EXPECT_EQ(read_bytes(r.target), "old") << c.what;
    EXPECT_EQ(c.hooked.writes, 1) << c.what;
  }
}

TEST(ReplaceSharedFile, AFailedRenameNamesTheFileThatFailed) {
  {
    // A folder with something in it cannot be replaced by a file.
    Replacement r;
    fs::remove(r.target);
    fs::create_directories(r.target / "inner");
    const auto result = replace_file(r.temp, r.target, "new");
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().ends_with(r.names(r.target))) << result.error();
  }
  {
    // The temporary file cannot be renamed: held without delete sharing on Windows (as a virus scanner
    // holds a fresh file), gone on the host.
    Replacement r;
#if defined(_WIN32)
    HANDLE held = nullptr;
    Hooked hooked({}, [&](std::intptr_t f) {
      DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(f), GetCurrentProcess(), &held, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
      return system_file_calls().flush(f);
    });
#else
    Hooked hooked({}, [&](std::intptr_t f) {
      fs::remove(r.temp);
      return system_file_calls().flush(f);
    });
#endif
    const auto result = replace_file(r.temp, r.target, "new", hooked.calls);
#if defined(_WIN32)
    ASSERT_NE(held, nullptr);
    CloseHandle(held);
#endif
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().ends_with(r.names(r.temp))) << result.error();
    EXPECT_EQ(read_bytes(r.target), "old");
  }
}

std::vector<fs::path> names_in(const fs::path& dir) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::ranges::sort(names);
  return names;
}

// A file the user named is written whole or not at all: a failure anywhere leaves what was there (an
// old file, or none) and no temporary file, and names the file the user chose.
TEST(WriteFileReplacing, AFailureLeavesWhatWasThereAndNoTemporaryFile) {
  const std::string new_bytes(50000, 'n');
  struct Failure {
    const char* what;
    std::function<FileCalls()> calls;
  };
  const Failure failures[] = {
      {"a disk that fills up halfway", [&] { return filling_disk(new_bytes.size() / 2); }},
      {"a disk that is full", [] { return filling_disk(0); }},
      {"a flush that fails",
       [] {
         FileCalls calls = system_file_calls();
         calls.flush = [](std::intptr_t) { return disk_full; };
         return calls;
       }},
      {"a rename that fails",
       [] {
         FileCalls calls = system_file_calls();
         calls.rename = [](std::intptr_t, const fs::path&, const fs::path&) { return disk_full; };
         return calls;
       }},
  };
  for (const Failure& f : failures) {
    for (const bool existing : {true, false}) {
      SCOPED_TRACE(std::string(f.what) + (existing ? ", over an old file" : ", under a new name"));
      TempDir dir;
      const fs::path target = dir.path() / "eski resim.png";
      if (existing) write_bytes(target, "old picture");
      const auto result = write_file_replacing(target, new_bytes, f.calls());
      ASSERT_FALSE(result);
      const std::string named = " (" + path_text(target) + ")";
      EXPECT_TRUE(result.error().ends_with(named)) << result.error();
      EXPECT_GT(result.error().size(), named.size()) << "the system's text";
      if (existing) {
        EXPECT_EQ(read_bytes(target), "old picture");
        EXPECT_EQ(names_in(dir.path()), std::vector<fs::path>{"eski resim.png"});
      } else {
        EXPECT_TRUE(names_in(dir.path()).empty());
      }
    }
  }
}

TEST(WriteFileReplacing, ReplacesOrCreatesTheFileWhole) {
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "over an old file" : "under a new name");
    TempDir dir;
    const fs::path target = dir.path() / "resim.png";
    if (existing) write_bytes(target, std::string(100000, 'o'));
    const auto result = write_file_replacing(target, "new picture");
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(read_bytes(target), "new picture");
    EXPECT_EQ(names_in(dir.path()), std::vector<fs::path>{"resim.png"});
  }
}

// What stands at the temporary file's name and could not be opened for writing is not ours: it stays.
TEST(WriteFileReplacing, LeavesAnotherFileAtTheTemporaryNameAlone) {
  TempDir dir;
  const fs::path target = dir.path() / "resim.png";
  write_bytes(target, "old picture");
  const fs::path temp = temp_file_beside(target);
  fs::create_directories(temp);  // an empty folder: removing it by name would succeed
  const auto result = write_file_replacing(target, "new picture");
  ASSERT_FALSE(result);
  EXPECT_TRUE(fs::is_directory(temp));
  EXPECT_EQ(read_bytes(target), "old picture");
}

TEST(WriteFileReplacing, TheTemporaryFileIsBesideTheTargetAndNeverIt) {
  const fs::path folder = fs::path("out") / "ads\xC4\xB1z";
  const std::string own = "Tilmo-Kesp-" + std::to_string(current_process_id()) + ".tmp";
  std::string upper = own;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  EXPECT_EQ(temp_file_beside(folder / "resim.png"), folder / own);
  // A target of that very name, also in other letter case (the same file on Windows), gets another one.
  for (const std::string& name : {own, upper}) {
    const fs::path temp = temp_file_beside(folder / name);
    EXPECT_EQ(temp.parent_path(), folder) << name;
    EXPECT_NE(temp.filename(), fs::path(own)) << name;
    EXPECT_NE(temp.filename(), fs::path(upper)) << name;
  }
}

#if defined(_WIN32)
// Windows refuses to rename over a read-only file (Wine does not): the refusal comes before a byte is
// written, and the file stays as it was.
TEST(WriteFileReplacing, AReadOnlyFileIsRefusedBeforeAnythingIsWritten) {
  TempDir dir;
  const fs::path target = dir.path() / "korunan.png";
  write_bytes(target, "old picture");
  ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
  Hooked hooked;
  const auto result = write_file_replacing(target, "new picture", hooked.calls);
  SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().ends_with(" (" + path_text(target) + ")")) << result.error();
  EXPECT_EQ(hooked.writes, 0);
  EXPECT_EQ(read_bytes(target), "old picture");
  EXPECT_EQ(names_in(dir.path()), std::vector<fs::path>{"korunan.png"});
}
#endif

}  // namespace

// The executable's resources as Windows reads them: the list of resources,
// the icon's bytes, and the version block through the version API.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#ifndef MEMORY_TYPES_EXECUTABLE
#error "MEMORY_TYPES_EXECUTABLE is set by the build"
#endif

namespace {

// Checks the resources built into an executable whose path the build supplies as a macro. One
// group of tests maps that file as data through Module, lists its resources with three nested
// enumeration callbacks and compares the icon's bytes with files on disk. The other group loads
// the version block afresh for each test through the VersionBlock fixture and queries it by path.
// The expected values are written out here or come from build macros, so a deliberate change to
// the resources needs the same change in these tests.
const wchar_t* executable() {
    return L"" MEMORY_TYPES_EXECUTABLE;
}

// Reads in binary mode so that no byte is translated on the way. A file that cannot be opened
// gives an empty vector, which then shows up as a failed comparison.
std::vector<unsigned char> readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Owns the mapping of the executable for the length of a test. Loading it as a data file gives
// access to its resources without running its code.
class Module {
public:
    Module() : module_(LoadLibraryExW(executable(), nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~Module() {
        if (module_ != nullptr) {
            FreeLibrary(module_);
        }
    }
    // A copy would hold the same handle and free it a second time.
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    HMODULE get() const { return module_; }

    // Looks a resource up by its numeric type, name and exact language, and returns an empty
    // vector when there is none. The bytes are copied out of the mapping, so the result stays
    // usable after the Module is gone.
    std::vector<unsigned char> data(WORD type, WORD name, WORD language) const {
        HRSRC found =
            FindResourceExW(module_, MAKEINTRESOURCEW(type), MAKEINTRESOURCEW(name), language);
        if (found == nullptr) {
            return {};
        }
        const auto* bytes =
            static_cast<const unsigned char*>(LockResource(LoadResource(module_, found)));
        return {bytes, bytes + SizeofResource(module_, found)};
    }

private:
    HMODULE module_;
};

using ResourceKey = std::tuple<std::uintptr_t, std::uintptr_t, WORD>;  // type, name, language

// The innermost of the three callbacks, and the one that records anything. The list parameter
// carries the address of the test's vector through all three levels. A numbered type or name
// arrives as a small integer in the pointer's place, so the cast gives back the number itself.
BOOL CALLBACK addLanguage(HMODULE, LPCWSTR type, LPCWSTR name, WORD language, LONG_PTR list) {
    reinterpret_cast<std::vector<ResourceKey>*>(list)->emplace_back(
        reinterpret_cast<std::uintptr_t>(type), reinterpret_cast<std::uintptr_t>(name), language);
    return TRUE;
}
BOOL CALLBACK addName(HMODULE module, LPCWSTR type, LPWSTR name, LONG_PTR list) {
    // Passing on the nested call's result means that a failure inside also stops the outer
    // enumeration.
    return EnumResourceLanguagesW(module, type, name, addLanguage, list);
}
BOOL CALLBACK addType(HMODULE module, LPWSTR type, LONG_PTR list) {
    return EnumResourceNamesW(module, type, addName, list);
}

// Every resource is numbered: a named one (a pointer here) would fail the comparison.
TEST(Resources, ExactlyTheIconGroupItsImageAndTheVersionBlock) {
    Module module;
    ASSERT_NE(module.get(), nullptr);
    std::vector<ResourceKey> found;
    // The callbacks run before this call returns, so they can safely fill a local vector.
    EnumResourceTypesW(module.get(), addType, reinterpret_cast<LONG_PTR>(&found));
    const std::vector<ResourceKey> expected{
        {3, 30001, 0},  // RT_ICON, language neutral
        {14, 1, 0},     // RT_GROUP_ICON, language neutral
        {16, 1, 1033},  // RT_VERSION, US English
    };
    EXPECT_EQ(found, expected);  // in particular no manifest (type 24)
}

TEST(Resources, IconIsTheImageOfTheIconFileWithOneGroupEntry) {
    Module module;
    const auto image = module.data(3, 30001, 0);
    const auto group = module.data(14, 1, 0);
    EXPECT_EQ(image, readFile(MEMORY_TYPES_ICON_IMAGE));
    EXPECT_EQ(group, readFile(MEMORY_TYPES_ICON_GROUP));

    // These two sizes must hold before the indexing below: the last field read is the word at 18,
    // bytes 18 and 19 of 20.
    ASSERT_EQ(image.size(), 2224u);
    ASSERT_EQ(group.size(), 20u);
    // Joins two bytes, low byte first: 30001 is 0x7531, stored as 0x31 then 0x75.
    auto word = [&](std::size_t at) { return group[at] | (group[at + 1] << 8); };
    EXPECT_EQ(word(2), 1);  // an icon
    EXPECT_EQ(word(4), 1);  // one entry
    EXPECT_EQ(group[6], 32);
    EXPECT_EQ(group[7], 32);
    EXPECT_EQ(group[8], 0);  // 256 colours are written as 0
    EXPECT_EQ(word(10), 1);  // planes
    EXPECT_EQ(word(12), 8);  // bits per pixel
    // The image's size is a 32-bit field read as two words: 2224 is 0x08B0, so the low word holds
    // all of it and the high word is 0.
    EXPECT_EQ(word(14) | (word(16) << 16), 2224);
    EXPECT_EQ(word(18), 30001);

    // The icon file is its 6-byte header, the one 16-byte entry (the group's
    // entry with the image's offset, 22, where the group has its number), then
    // the very same image.
    const auto file = readFile(MEMORY_TYPES_ICON_FILE);
    // 22 + 2224 = 2246, so the comparison from offset 22 ends exactly at the end of the file.
    ASSERT_EQ(file.size(), 2246u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), file.begin() + 22));
    // The first 18 bytes are common to both: the 6-byte header and the entry's first 12 bytes.
    // After them the group has a 2-byte number and the file a 4-byte offset.
    EXPECT_TRUE(std::equal(group.begin(), group.begin() + 18, file.begin()));
    EXPECT_EQ(file[18] | (file[19] << 8) | (file[20] << 16) | (file[21] << 24), 22);

    // The same image the system makes an icon of, as the window does.
    HICON icon =
        CreateIconFromResourceEx(const_cast<PBYTE>(image.data()), static_cast<DWORD>(image.size()),
                                 TRUE, 0x00030000, 32, 32, LR_DEFAULTCOLOR);
    EXPECT_NE(icon, nullptr);
    DestroyIcon(icon);
}

// A fatal failure in SetUp keeps the test body from running, so the tests can rely on a loaded
// block.
class VersionBlock : public ::testing::Test {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        // The size comes back as 0 when there is no version information to read, which the next
        // check catches.
        block_.resize(GetFileVersionInfoSizeW(executable(), &ignored));
        ASSERT_FALSE(block_.empty());
        ASSERT_TRUE(
            GetFileVersionInfoW(executable(), 0, static_cast<DWORD>(block_.size()), block_.data()));
    }

    // Looks a key up in the string table for language 0409 and code page 04B0, the pair the
    // translation test expects. A missing key gives a marker text, so the comparison fails with a
    // readable message and the null pointer is never read.
    std::wstring string(const std::wstring& key) {
        wchar_t* value = nullptr;
        UINT length = 0;
        const std::wstring path = L"\\StringFileInfo\\040904B0\\" + key;
        if (!VerQueryValueW(block_.data(), path.c_str(), reinterpret_cast<void**>(&value),
                            &length)) {
            return L"<missing>";
        }
        return std::wstring(value);
    }

    // Queries return pointers into this buffer, so it must not be resized while one is in use.
    std::vector<unsigned char> block_;
};

TEST_F(VersionBlock, TranslationIsUsEnglishUnicode) {
    WORD* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes: two 16-bit words, language then code page. Stopping here otherwise
    // keeps the reads below inside the value.
    ASSERT_EQ(length, 4u);  // one pair
    EXPECT_EQ(translation[0], 0x0409);
    EXPECT_EQ(translation[1], 0x04B0);
}

TEST_F(VersionBlock, FixedPartIsVersionOneOfAnApplicationFor32BitWindows) {
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block_.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // The high word is the major number and the low word the minor one, so 0x00010000 is 1.0.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0u);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, 0x4u);
    EXPECT_EQ(fixed->dwFileType, 0x1u);
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS, 0u);
    EXPECT_EQ(fixed->dwFileDateLS, 0u);
}

TEST_F(VersionBlock, TheTenStringsInTheirOrder) {
    const std::wstring publisher = L"" MEMORY_TYPES_PUBLISHER_ADDRESS;
    const std::wstring file = L"memory-types.exe";
    const std::pair<const wchar_t*, std::wstring> strings[] = {
        {L"Comments", L"Скорост на запомняне и време на забравяне в проценти"},
        {L"CompanyName", publisher},
        {L"FileDescription", file},
        {L"LegalCopyright", publisher},
        {L"LegalTrademarks", publisher},
        {L"ProductName", file},
        {L"FileVersion", L"1.00"},
        {L"ProductVersion", L"1.00"},
        {L"InternalName", L"memory-types"},
        {L"OriginalFilename", file},
    };
    // These two lines check the build's own settings, not the executable: the publisher's address
    // must be set and must differ from the caption's.
    EXPECT_FALSE(publisher.empty());
    EXPECT_NE(publisher, L"" MEMORY_TYPES_CAPTION_ADDRESS);
    for (const auto& [key, value] : strings) {
        // Copying the key character by character into a narrow string for the message works
        // because the keys are plain ASCII.
        EXPECT_EQ(string(key), value) << std::string(key, key + wcslen(key));
    }

    // The order: each key stands after the one before it, as UTF-16 in the block.
    const std::wstring_view raw(reinterpret_cast<const wchar_t*>(block_.data()),
                                block_.size() / sizeof(wchar_t));
    // The first key is compared with this position, so the strings must also come after the
    // translation.
    std::size_t previous = raw.find(L"VarFileInfo");
    ASSERT_NE(previous, std::wstring_view::npos);
    EXPECT_LT(previous, raw.find(L"StringFileInfo")) << "the translation comes first";
    for (const auto& [key, value] : strings) {
        // The search starts at the beginning of the block each time, so a key that stands too
        // early is still found and is reported as out of order, not as missing.
        const std::size_t at = raw.find(key);
        ASSERT_NE(at, std::wstring_view::npos);
        EXPECT_GT(at, previous) << std::string(key, key + wcslen(key)) << " out of order";
        previous = at;
    }
}

}  // namespace

/*
 * Checks what ElfExports::findFunction() reports about a function named main in real libraries, in
 * damaged copies of one and in paths that are no regular file. The table test reads a library into
 * memory, lets the row patch the bytes, writes them to a sandbox file and compares the result and
 * the reason. The damage is done through the structures of elf.h, so each row breaks one chosen
 * property of an otherwise real image.
 */
#include "ElfExports.h"

#include "LauncherSandbox.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The section header of the dynamic symbol table in a 64-bit library image.
Elf64_Shdr* dynsymHeader(std::string& image)
{
    // Expects an intact image, as its offsets are followed as they stand. The returned pointer
    // leads into the string and holds only until that is resized.
    auto* ehdr = reinterpret_cast<Elf64_Ehdr*>(&image[0]);
    for (int i = 0; i < ehdr->e_shnum; ++i) {
        // Section headers lie one after another from e_shoff, 64 bytes each, so header 3 starts
        // 192 bytes into the table.
        auto* shdr = reinterpret_cast<Elf64_Shdr*>(&image[ehdr->e_shoff + i * sizeof(Elf64_Shdr)]);
        if (shdr->sh_type == SHT_DYNSYM)
            return shdr;
    }
    return nullptr;
}

} // namespace

TEST(ElfExports, ReadsTheDynamicSymbolTableOfRealAndDamagedFiles)
{
    ASSERT_EQ(ELFCLASS64, sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) << "these rows patch 64-bit images";
    LauncherSandbox box;
    const std::string withMain = LauncherSandbox::readFile(FAKE_WITH_MAIN);
    // The "header only" row resizes to this size, which must cut the file, not pad it.
    ASSERT_GT(withMain.size(), sizeof(Elf64_Ehdr));

    using Patch = std::function<void(std::string&)>;
    struct Row
    {
        const char* name;
        ElfExports::Result expected;
        // An empty text means that the wording is not compared; any result but Exported must still
        // give some reason.
        const char* reason;
        Patch patch;                // applied to a copy of the library with main
        // Rows that name no source work on the library with main, and a null patch leaves the
        // bytes as read.
        std::string source = FAKE_WITH_MAIN;
    };
    const Row rows[] = {
        {"with main", ElfExports::Exported, "", nullptr},
        {"without main", ElfExports::NotExported, "exports no main", nullptr, FAKE_WITHOUT_MAIN},
        {"hidden main", ElfExports::NotExported, "exports no main", nullptr, FAKE_HIDDEN_MAIN},
        {"data named main", ElfExports::NotExported, "exports no main", nullptr, FAKE_MAIN_OBJECT},
        {"the application", ElfExports::Exported, "", nullptr, ZELTO_PROGRAM_DIR "/libzelto.so"},
        {"the engine", ElfExports::NotExported, "exports no main", nullptr, ZELTO_PROGRAM_DIR "/libZeltoQVE.so"},
        {"empty", ElfExports::NotLibrary, "not an ELF file", [](std::string& b) { b.clear(); }},
        {"text", ElfExports::NotLibrary, "not an ELF file", [](std::string& b) { b = "int main() {}\n"; }},
        {"header only", ElfExports::NotLibrary, "", [](std::string& b) { b.resize(sizeof(Elf64_Ehdr)); }},
        {"first half", ElfExports::NotLibrary, "", [](std::string& b) { b.resize(b.size() / 2); }},
        {"magic and noise", ElfExports::NotLibrary, "",
         [](std::string& b) {
             // Starts at 4 to keep the four magic bytes. Byte 4, the class, becomes 4 * 7919 >> 3
             // = 3959, cut to 119, which is neither ELF class.
             for (size_t i = 4; i < b.size(); ++i)
                 b[i] = static_cast<char>(i * 7919 >> 3);
         }},
        {"32-bit", ElfExports::NotLibrary, "a library of another word size",
         [](std::string& b) { b[EI_CLASS] = ELFCLASS32; }},
        {"big-endian", ElfExports::NotLibrary, "a library of another byte order",
         [](std::string& b) { b[EI_DATA] = ELFDATA2MSB; }},
        {"other machine", ElfExports::NotLibrary, "a library for another machine",
         [](std::string& b) {
             auto* ehdr = reinterpret_cast<Elf64_Ehdr*>(&b[0]);
             // Picks whichever of the two machines the library was not built for, so the row holds
             // on both.
             ehdr->e_machine = ehdr->e_machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
         }},
        {"an executable", ElfExports::NotLibrary, "not a shared library",
         [](std::string& b) { reinterpret_cast<Elf64_Ehdr*>(&b[0])->e_type = ET_EXEC; }},
        {"section table beyond the end", ElfExports::NotLibrary, "",
         [](std::string& b) { reinterpret_cast<Elf64_Ehdr*>(&b[0])->e_shoff = b.size() + 4096; }},
        {"symbol table beyond the end", ElfExports::NotLibrary, "",
         [](std::string& b) {
             Elf64_Shdr* shdr = dynsymHeader(b);
             // A failed ASSERT leaves only this lambda; the test goes on with the bytes unpatched,
             // and the row then fails on its result as well.
             ASSERT_NE(nullptr, shdr);
             shdr->sh_offset = b.size() + 4096;
         }},
        {"symbol table of absurd size", ElfExports::NotLibrary, "",
         [](std::string& b) {
             Elf64_Shdr* shdr = dynsymHeader(b);
             ASSERT_NE(nullptr, shdr);
             // This is 2^63 - 1, so the table's end lies far beyond the file, while adding a small
             // offset does not wrap round in 64 unsigned bits.
             shdr->sh_size = ~0ull / 2;
         }},
        {"names in a missing string table", ElfExports::NotLibrary, "",
         [](std::string& b) {
             Elf64_Shdr* shdr = dynsymHeader(b);
             ASSERT_NE(nullptr, shdr);
             // sh_link is the index of the section holding the symbols' names, so it has to exceed
             // the library's section count here.
             shdr->sh_link = 60000;
         }},
        {"no dynamic symbol table", ElfExports::NotLibrary, "no dynamic symbol table",
         [](std::string& b) {
             Elf64_Shdr* shdr = dynsymHeader(b);
             ASSERT_NE(nullptr, shdr);
             // Only the type changes: the symbols stay in the file, but no section is marked as
             // their table any more.
             shdr->sh_type = SHT_PROGBITS;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Read afresh for every row, so that one row's damage does not carry over into the next.
        std::string bytes = LauncherSandbox::readFile(row.source);
        ASSERT_FALSE(bytes.empty());
        if (row.patch)
            row.patch(bytes);
        const std::string path = box.root + "/candidate.so";
        LauncherSandbox::writeFile(path, bytes);
        std::string reason;
        EXPECT_EQ(row.expected, ElfExports::findFunction(path, "main", reason)) << reason;
        if (*row.reason) {
            EXPECT_EQ(row.reason, reason);
        }
        if (row.expected != ElfExports::Exported) {
            EXPECT_FALSE(reason.empty());
        }
    }
}

TEST(ElfExports, FilesThatAreNotThere)
{
    LauncherSandbox box;
    std::string reason;
    // Only a path with nothing there is Missing; the folder and the pipe below exist and count as
    // NotLibrary.
    EXPECT_EQ(ElfExports::Missing, ElfExports::findFunction(box.root + "/absent.so", "main", reason));
    fs::create_directories(box.root + "/folder.so");
    EXPECT_EQ(ElfExports::NotLibrary, ElfExports::findFunction(box.root + "/folder.so", "main", reason));
    // A named pipe is not opened for a read that would wait for a writer.
    ASSERT_EQ(0, mkfifo((box.root + "/pipe.so").c_str(), 0600));
    EXPECT_EQ(ElfExports::NotLibrary, ElfExports::findFunction(box.root + "/pipe.so", "main", reason));
    EXPECT_EQ("not a regular file", reason);
}

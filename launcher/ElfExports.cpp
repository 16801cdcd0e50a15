/*
 * Decides from a file's bytes whether it is a shared library of this process's kind that exports a
 * given function. findFunction opens the file, compares its ELF header with that of the running
 * program, then walks the dynamic symbol table until an entry matches. The checks run from cheap
 * to detailed, and the first that fails sets the reason and ends the search. The header of the
 * running program is read once and shared by later calls.
 */
#include "ElfExports.h"

#include <gelf.h>
#include <libelf.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <memory>

namespace {

// Closes the descriptor on every return path. Both users declare it before their ElfHandle, so the
// reverse order of destruction ends the Elf while its descriptor is still open.
struct FileDescriptor
{
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int fd;
};

struct ElfEnd
{
    void operator()(Elf* elf) const { elf_end(elf); }
};
using ElfHandle = std::unique_ptr<Elf, ElfEnd>;

bool libelfReady()
{
    // libelf wants elf_version called before elf_begin; the static makes that happen once, and its
    // outcome is kept.
    static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
    return ready;
}

// Class, byte order and machine a library must have to load into this process:
// those of the running program itself.
struct NativeHeader
{
    unsigned char elfClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    unsigned char byteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    GElf_Half machine = EM_NONE;  // EM_NONE: not known, not checked
};

const NativeHeader& nativeHeader()
{
    // Each early return still gives a usable header: word size and byte order come from the build,
    // and machine stays EM_NONE, which makes findFunction leave out only the machine comparison.
    static const NativeHeader header = [] {
        NativeHeader native;
        if (!libelfReady())
            return native;
        FileDescriptor file(::open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
        if (file.fd < 0)
            return native;
        ElfHandle elf(elf_begin(file.fd, ELF_C_READ, nullptr));
        GElf_Ehdr ehdr;
        if (elf && elf_kind(elf.get()) == ELF_K_ELF && gelf_getehdr(elf.get(), &ehdr))
            native.machine = ehdr.e_machine;
        return native;
    }();
    return header;
}

// An entry with section index SHN_UNDEF is an import, a function the library needs and does not
// provide. Local binding and hidden or internal visibility keep a symbol from being found from
// outside, so those are refused as well.
bool isExportedFunction(const GElf_Sym& symbol)
{
    const int type = GELF_ST_TYPE(symbol.st_info);
    const int binding = GELF_ST_BIND(symbol.st_info);
    const int visibility = GELF_ST_VISIBILITY(symbol.st_other);
    return symbol.st_shndx != SHN_UNDEF
        && (type == STT_FUNC || type == STT_GNU_IFUNC)
        && (binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE)
        && (visibility == STV_DEFAULT || visibility == STV_PROTECTED);
}

} // namespace

ElfExports::Result ElfExports::findFunction(const std::string& path, const std::string& name,
                                            std::string& reason)
{
    reason.clear();
    // O_NONBLOCK: a FIFO in the library's place must not hang the caller.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.fd < 0) {
        // Saved at once, because strerror may change errno before it is compared below.
        const int error = errno;
        reason = std::strerror(error);
        // Only ENOENT counts as Missing; a file that is there but may not be opened (EACCES) is
        // NotLibrary.
        return error == ENOENT ? Missing : NotLibrary;
    }
    struct stat status;
    // Asks the open descriptor, not the path, so the file checked here is the same one that is
    // read below.
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = "not a regular file";
        return NotLibrary;
    }
    if (!libelfReady()) {
        reason = "the ELF library cannot be used";
        return NotLibrary;
    }
    ElfHandle elf(elf_begin(file.fd, ELF_C_READ, nullptr));
    if (!elf || elf_kind(elf.get()) != ELF_K_ELF) {
        reason = "not an ELF file";
        return NotLibrary;
    }
    size_t identSize = 0;
    const char* ident = elf_getident(elf.get(), &identSize);
    GElf_Ehdr ehdr;
    if (!ident || identSize < EI_NIDENT || !gelf_getehdr(elf.get(), &ehdr)) {
        reason = "damaged ELF header";
        return NotLibrary;
    }
    const NativeHeader& native = nativeHeader();
    if (static_cast<unsigned char>(ident[EI_CLASS]) != native.elfClass) {
        reason = "a library of another word size";
        return NotLibrary;
    }
    if (static_cast<unsigned char>(ident[EI_DATA]) != native.byteOrder) {
        reason = "a library of another byte order";
        return NotLibrary;
    }
    if (native.machine != EM_NONE && ehdr.e_machine != native.machine) {
        reason = "a library for another machine";
        return NotLibrary;
    }
    if (ehdr.e_type != ET_DYN) {
        reason = "not a shared library";
        return NotLibrary;
    }

    size_t sections = 0;
    if (elf_getshdrnum(elf.get(), &sections) != 0 || sections == 0) {
        reason = "damaged section table";
        return NotLibrary;
    }
    bool sawTable = false;
    for (Elf_Scn* section = elf_nextscn(elf.get(), nullptr); section;
         section = elf_nextscn(elf.get(), section)) {
        GElf_Shdr shdr;
        if (!gelf_getshdr(section, &shdr)) {
            reason = "damaged section table";
            return NotLibrary;
        }
        if (shdr.sh_type != SHT_DYNSYM)
            continue;
        sawTable = true;
        Elf_Data* data = elf_getdata(section, nullptr);
        // The size of one symbol in the file depends on the ELF class: 24 bytes for 64-bit, 16 for
        // 32-bit. A 64-bit table of 240 bytes thus has 10 entries.
        const size_t entrySize = gelf_fsize(elf.get(), ELF_T_SYM, 1, EV_CURRENT);
        if (!data || entrySize == 0 || data->d_size > shdr.sh_size) {
            reason = "damaged dynamic symbol table";
            return NotLibrary;
        }
        const size_t count = data->d_size / entrySize;
        // gelf_getsym takes its index as an int, so a greater count would not survive the cast in
        // the loop.
        if (count > static_cast<size_t>(INT_MAX)) {
            reason = "damaged dynamic symbol table";
            return NotLibrary;
        }
        // Entry 0 is the reserved undefined symbol that ELF puts at the head of each symbol table.
        for (size_t i = 1; i < count; ++i) {
            GElf_Sym symbol;
            if (!gelf_getsym(data, static_cast<int>(i), &symbol)) {
                reason = "damaged dynamic symbol table";
                return NotLibrary;
            }
            // For a dynamic symbol table, sh_link is the index of the section with its strings,
            // and st_name is an offset into it.
            const char* symbolName = elf_strptr(elf.get(), shdr.sh_link, symbol.st_name);
            if (!symbolName) {
                reason = "damaged dynamic string table";
                return NotLibrary;
            }
            // A matching name that is an import or a data object does not end the search; a later
            // entry may still be the exported function.
            if (name == symbolName && isExportedFunction(symbol))
                return Exported;
        }
    }
    // Keeps "nothing could be looked up" apart from "looked up and not found", which is
    // NotExported.
    if (!sawTable) {
        reason = "no dynamic symbol table";
        return NotLibrary;
    }
    reason = "exports no " + name;
    return NotExported;
}

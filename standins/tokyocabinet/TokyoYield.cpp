#include "TokyoYield.h"

#include <tcutil.h>
#include <tcbdb.h>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace {

extern "C" int returnAtOnce()
{
    return 0;
}

// The relocated address of a dynamic entry's pointer: glibc rewrites most
// of them in place, others hold the offset from the load address.
uintptr_t addressOf(const link_map* map, ElfW(Addr) pointer)
{
    return pointer < map->l_addr ? map->l_addr + pointer : pointer;
}

struct Tables
{
    // The pages the loader made read-only after relocating (RELRO).
    uintptr_t readOnlyStart = 0;
    uintptr_t readOnlyEnd = 0;
    const ElfW(Sym)* symbols = nullptr;
    const char* names = nullptr;
    const ElfW(Rela)* plt = nullptr;
    std::size_t pltSize = 0;
    const ElfW(Rela)* data = nullptr;
    std::size_t dataSize = 0;
    bool pltIsRela = true;
    uintptr_t base = 0;
};

// Writes `value` into the pointer slot at `slot`; a slot on a page the
// loader made read-only is written with the page writable for the write.
bool writeSlot(const Tables& tables, uintptr_t slot, uintptr_t value)
{
    const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    void* const page = reinterpret_cast<void*>(slot & ~(pageSize - 1));
    const bool readOnly = slot >= tables.readOnlyStart && slot < tables.readOnlyEnd;
    if (readOnly && mprotect(page, pageSize, PROT_READ | PROT_WRITE) != 0)
        return false;
    __atomic_store_n(reinterpret_cast<uintptr_t*>(slot), value, __ATOMIC_RELEASE);
    if (readOnly)
        mprotect(page, pageSize, PROT_READ);
    return true;
}

// Finds the read-only pages of the object loaded at `base`.
int findReadOnly(dl_phdr_info* info, std::size_t, void* data)
{
    Tables& tables = *static_cast<Tables*>(data);
    if (info->dlpi_addr != tables.base)
        return 0;
    const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_GNU_RELRO)
            continue;
        // As the loader rounds it: whole pages from the start's page.
        const uintptr_t start = info->dlpi_addr + header.p_vaddr;
        tables.readOnlyStart = start & ~(pageSize - 1);
        tables.readOnlyEnd = (start + header.p_memsz) & ~(pageSize - 1);
    }
    return 1;
}

// Rebinds every relocation of `name` among `count` relocations at `table`;
// how many it could not.
int rebind(const link_map* map, const Tables& tables, const ElfW(Rela)* table, std::size_t count, const char* name)
{
    int failed = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const ElfW(Rela)& relocation = table[i];
        const auto type = ELF64_R_TYPE(relocation.r_info);
        if (type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT)
            continue;
        const ElfW(Sym)& symbol = tables.symbols[ELF64_R_SYM(relocation.r_info)];
        if (std::strcmp(tables.names + symbol.st_name, name) != 0)
            continue;
        if (!writeSlot(tables, map->l_addr + relocation.r_offset, reinterpret_cast<uintptr_t>(&returnAtOnce)))
            ++failed;
    }
    return failed;
}

bool quietenOnce()
{
#if defined(__x86_64__)
    Dl_info info;
    link_map* map = nullptr;
    if (!dladdr1(reinterpret_cast<void*>(&tcbdbget), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return false;
    Tables tables;
    tables.base = map->l_addr;
    dl_iterate_phdr(findReadOnly, &tables);
    for (const ElfW(Dyn)* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_SYMTAB:
            tables.symbols = reinterpret_cast<const ElfW(Sym)*>(addressOf(map, entry->d_un.d_ptr));
            break;
        case DT_STRTAB:
            tables.names = reinterpret_cast<const char*>(addressOf(map, entry->d_un.d_ptr));
            break;
        case DT_JMPREL:
            tables.plt = reinterpret_cast<const ElfW(Rela)*>(addressOf(map, entry->d_un.d_ptr));
            break;
        case DT_PLTRELSZ:
            tables.pltSize = entry->d_un.d_val / sizeof(ElfW(Rela));
            break;
        case DT_PLTREL:
            tables.pltIsRela = entry->d_un.d_val == DT_RELA;
            break;
        case DT_RELA:
            tables.data = reinterpret_cast<const ElfW(Rela)*>(addressOf(map, entry->d_un.d_ptr));
            break;
        case DT_RELASZ:
            tables.dataSize = entry->d_un.d_val / sizeof(ElfW(Rela));
            break;
        default:
            break;
        }
    }
    if (!tables.symbols || !tables.names || !tables.pltIsRela)
        return false;
    int failed = 0;
    if (tables.plt)
        failed += rebind(map, tables, tables.plt, tables.pltSize, "sched_yield");
    if (tables.data)
        failed += rebind(map, tables, tables.data, tables.dataSize, "sched_yield");
    return failed == 0;
#else
    return false;
#endif
}

}  // namespace

bool TokyoYield::quieten()
{
    static const bool quiet = quietenOnce();
    return quiet;
}

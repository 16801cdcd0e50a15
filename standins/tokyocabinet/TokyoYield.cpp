#include "TokyoYield.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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

// Rebinds every relocation of `name` among `count` relocations at `table`,
// counting in `outcome` those it did and could not.
void rebind(const link_map* map, const Tables& tables, const ElfW(Rela)* table, std::size_t count, const char* name,
            TokyoYield::Outcome& outcome)
{
    for (std::size_t i = 0; i < count; ++i) {
        const ElfW(Rela)& relocation = table[i];
        const auto type = ELF64_R_TYPE(relocation.r_info);
        if (type != R_X86_64_JUMP_SLOT && type != R_X86_64_GLOB_DAT)
            continue;
        const ElfW(Sym)& symbol = tables.symbols[ELF64_R_SYM(relocation.r_info)];
        if (std::strcmp(tables.names + symbol.st_name, name) != 0)
            continue;
        if (writeSlot(tables, map->l_addr + relocation.r_offset, reinterpret_cast<uintptr_t>(&returnAtOnce)))
            ++outcome.rebound;
        else
            ++outcome.failed;
    }
}

// The name of every loaded object but the program itself (which has none).
int collectName(dl_phdr_info* info, std::size_t, void* data)
{
    if (info->dlpi_name && info->dlpi_name[0])
        static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
    return 0;
}

// Tokyo Cabinet's own loaded object: the one whose search finds tcbdbget
// defined outside the program. Not the object holding the address the
// caller sees: a program built without PIE takes a function's address at a
// stub of its own, and one with Tokyo Cabinet linked in holds its code.
link_map* libraryMap()
{
    std::vector<std::string> names;
    dl_iterate_phdr(collectName, &names);
    for (const std::string& name : names) {
        void* handle = dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (!handle)
            continue;
        // From a library's handle the search covers it and what it needs,
        // never the program.
        void* const function = dlsym(handle, "tcbdbget");
        Dl_info info;
        link_map* map = nullptr;
        const bool found = function
            && dladdr1(function, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map && map->l_name
            && map->l_name[0];
        dlclose(handle);
        if (found)
            return map;
    }
    return nullptr;
}

TokyoYield::Outcome quietenOnce()
{
    TokyoYield::Outcome outcome;
#if defined(__x86_64__)
    link_map* const map = libraryMap();
    if (!map)
        return outcome;
    outcome.library = map->l_name;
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
        return outcome;
    if (tables.plt)
        rebind(map, tables, tables.plt, tables.pltSize, "sched_yield", outcome);
    if (tables.data)
        rebind(map, tables, tables.data, tables.dataSize, "sched_yield", outcome);
#endif
    return outcome;
}

// Why Tokyo Cabinet may still yield after `outcome`; empty when it does not.
std::string stillYielding(const TokyoYield::Outcome& outcome)
{
    if (outcome.library.empty())
        return "no loaded object of its own (linked into the program?); its calls of sched_yield still yield";
    if (outcome.failed > 0)
        return std::to_string(outcome.failed) + " slot(s) of sched_yield in " + outcome.library
            + " could not be rebound (" + std::to_string(outcome.rebound) + " were); it still yields";
    if (outcome.rebound == 0)
        return "no slot of sched_yield in " + outcome.library + ": nothing rebound";
    return std::string();
}

}  // namespace

const TokyoYield::Outcome& TokyoYield::quieten()
{
    static const Outcome outcome = quietenOnce();
    return outcome;
}

void TokyoYield::quietenTelling(const char* part)
{
    static const bool told = [part] {
        const std::string why = stillYielding(quieten());
        if (!why.empty())
            std::fprintf(stderr, "%s: Tokyo Cabinet's yields: %s\n", part, why.c_str());
        return true;
    }();
    (void)told;
}

/*
 * Walks the calling thread's stack with the unwinder, storing raw addresses in a fixed array on
 * the stack, and then formats one text line per address from what dladdr knows about it.
 */
#include "platform/runtime/CallStack.hpp"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <unwind.h>

namespace plat {

namespace {

struct Frames {
    void* addresses[256];
    int count = 0;
};

_Unwind_Reason_Code collect(_Unwind_Context* context, void* argument) {
    auto* frames = static_cast<Frames*>(argument);
    // The array is full at 256 frames; a deeper stack loses its outermost frames.
    if (frames->count == 256)
        return _URC_END_OF_STACK;
    const _Unwind_Ptr ip = _Unwind_GetIP(context);
    if (ip == 0)
        return _URC_END_OF_STACK;
    frames->addresses[frames->count++] = reinterpret_cast<void*>(ip);
    return _URC_NO_REASON;
}

} // namespace

// The unwinder, not backtrace(): sanitizers intercept backtrace() and add frames of their own.
std::vector<std::string> callStackSymbols() {
    Frames collected;
    _Unwind_Backtrace(collect, &collected);
    const int count = collected.count;
    void* const* frames = collected.addresses;
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
        Dl_info info{};
        const bool found = ::dladdr(frames[i], &info) != 0;
        std::string module = "???";
        if (found && info.dli_fname && *info.dli_fname) {
            const char* slash = std::strrchr(info.dli_fname, '/');
            module = slash ? slash + 1 : info.dli_fname;
        }
        char addressText[32];
        std::snprintf(addressText, sizeof addressText, "0x%016" PRIxPTR, address);
        std::string symbol = addressText;
        // The base falls back in steps: the symbol's start, else the image's load address, else
        // the address itself, which gives offset 0. A symbol at 0x1000 with the address 0x1010
        // ends in "+ 16".
        std::uintptr_t base = found ? reinterpret_cast<std::uintptr_t>(info.dli_fbase) : address;
        if (found && info.dli_sname && *info.dli_sname) {
            symbol = info.dli_sname;
            base = reinterpret_cast<std::uintptr_t>(info.dli_saddr);
        }
        char prefix[64];
        // The number is at most 255, so four columns leave at least one blank before the module
        // name.
        std::snprintf(prefix, sizeof prefix, "%-4d", i);
        std::string line = prefix + module;
        // Addresses line up at column 40: "0   app" is 7 characters and gets 33 blanks. A longer
        // prefix still gets one blank, so the fields stay separate.
        if (line.size() < 40)
            line.append(40 - line.size(), ' ');
        else
            line += ' ';
        line += std::string(addressText) + " " + symbol + " + " +
                std::to_string(static_cast<unsigned long long>(address - base));
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace plat

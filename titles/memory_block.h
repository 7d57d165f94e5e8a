// Raw memory in large blocks, for the title list: the data file's bytes and the titles' starts.
#pragma once

#include <cstddef>
#include <memory>

namespace zapotine {

struct BlockDeleter {
  void operator()(std::byte* block) const;
};
using MemoryBlock = std::unique_ptr<std::byte[], BlockDeleter>;

// At least `size` bytes, uninitialised, aligned for any object. Throws std::bad_alloc.
//
// Blocks of a whole number of huge pages ask the system for huge pages where it offers them on
// request: on some machines faulting in fresh memory a 4 KiB page at a time costs more than all
// the rest of reading a large data file.
MemoryBlock AllocateBlock(std::size_t size);

// Huge-page-sized: large buffers are made of whole ones, and a block of title starts is one.
inline constexpr std::size_t kLargeBlock = std::size_t{2} << 20;

}  // namespace zapotine

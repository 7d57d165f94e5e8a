/*
 * Hands out uninitialised memory whose owner releases it with free, which suits both malloc and
 * aligned_alloc.
 */
#include "titles/memory_block.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zapotine {

void BlockDeleter::operator()(std::byte* block) const {
  std::free(block);
}

MemoryBlock AllocateBlock(std::size_t size) {
#if defined(__linux__)
  // The size given to aligned_alloc has to be a multiple of the alignment: 4 MiB passes this test,
  // 3 MiB goes to malloc.
  if (size % kLargeBlock == 0) {
    void* const block = std::aligned_alloc(kLargeBlock, size);
    if (block == nullptr) {
      throw std::bad_alloc();
    }
    // Only advice: without huge pages the block works the same.
    madvise(block, size, MADV_HUGEPAGE);
    return MemoryBlock(static_cast<std::byte*>(block));
  }
#endif
  void* const block = std::malloc(size);
  if (block == nullptr) {
    throw std::bad_alloc();
  }
  return MemoryBlock(static_cast<std::byte*>(block));
}

}  // namespace zapotine

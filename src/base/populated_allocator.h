// An allocator for large arrays that are written all over soon after they are
// made, such as the record's look-up table: a request of 256 KB or more is
// mapped with its pages already in place (MAP_POPULATE), one system call
// instead of a page fault for every 4 KB page touched; smaller requests come
// from the heap. Mapped memory starts zero-filled either way.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace base {

inline constexpr std::size_t kPopulatedMinimumBytes = 256 * 1024;

template <typename T>
struct PopulatedAllocator {
  using value_type = T;

  PopulatedAllocator() = default;
  template <typename U>
  PopulatedAllocator(const PopulatedAllocator<U>&) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kPopulatedMinimumBytes) return static_cast<T*>(::operator new(bytes));
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
  }

  void deallocate(T* p, std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes < kPopulatedMinimumBytes) {
      ::operator delete(p);
    } else {
      ::munmap(p, bytes);
    }
  }

  template <typename U>
  bool operator==(const PopulatedAllocator<U>&) const {
    return true;
  }
};

}  // namespace base

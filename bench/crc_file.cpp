// The CRC alone, for the bench table: reads the file named by its argument in
// large blocks and runs the program's CRC-16 over every byte, as a separate
// process so that it compares with `wc -l` over the same bytes.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "newsfile/crc16.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
    return 2;
  }
  int fd = ::open(argv[1], O_RDONLY);
  if (fd < 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<char> block(1 << 20);
  std::uint16_t crc = 0xFFFF;
  ssize_t n;
  while ((n = ::read(fd, block.data(), block.size())) > 0) {
    newsfile::Crc16Update(block.data(), static_cast<std::uint32_t>(n), crc);
  }
  ::close(fd);
  std::printf("%04X\n", crc);
  return n < 0 ? 1 : 0;
}

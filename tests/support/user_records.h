// What tests expect in a user data file: an item's composite ID computed from
// the bytes its CRC covers, and an entry line in the written form.
#pragma once

#include <cstdint>
#include <string>

#include "base/format.h"
#include "identity/composite_id.h"
#include "newsfile/crc16.h"

namespace testing_support {

// The composite ID of an item with `id` whose CRC covers `crcBytes` (its text
// lines run together, and for a recurring item the day's date after them).
inline std::uint32_t CidOf(short id, const std::string& crcBytes) {
  std::uint16_t crc = newsfile::kCrc16Initial;
  newsfile::Crc16Update(crcBytes.data(), static_cast<std::uint32_t>(crcBytes.size()), crc);
  return identity::CompositeId(id, crc);
}

// One entry line as the program writes it.
inline std::string RecordEntry(std::uint32_t cid, short count) {
  return base::Format("%10lu %6hd\n", static_cast<unsigned long>(cid), count);
}

}  // namespace testing_support

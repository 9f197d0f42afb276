#pragma once
// Reads the leading bytes of a fuzzer input as parameters (sizes, flags,
// choices) and hands out the rest as payload. Bytes past the end read as 0,
// so every input, however short, selects some parameters.

#include <cstddef>
#include <cstdint>
#include <span>

namespace ruvqr::fuzz {

class TFuzzInput {
public:
  TFuzzInput(const std::uint8_t *data, std::size_t size) : FData(data, size) {}

  std::uint8_t Byte() {
    if (FPos >= FData.size())
      return 0;
    return FData[FPos++];
  }
  std::uint16_t Word() {
    const std::uint16_t high = Byte();
    return static_cast<std::uint16_t>(high << 8 | Byte());
  }
  // A value in [0, count) taken from one byte; count must be 1 .. 256.
  std::size_t Choice(std::size_t count) { return Byte() % count; }

  // Everything not read yet.
  std::span<const std::uint8_t> Rest() const { return FData.subspan(FPos); }

private:
  std::span<const std::uint8_t> FData;
  std::size_t FPos = 0;
};

} // namespace ruvqr::fuzz

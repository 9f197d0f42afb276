#pragma once
// The eight QR data-mask patterns. Unmasking flips every module for which the
// pattern's condition holds; doing it twice restores the matrix.

#include "Common/BitMatrix.h"

namespace ruvqr::QrCode::Internal {

class TDataMask {
public:
  virtual ~TDataMask() = default;

  // The shared mask with this reference (0..7); any other value raises
  // EArgumentException("Invalid arguments").
  static const TDataMask &forReference(int reference);

  // True when the module at row i, column j is inverted by this mask.
  virtual bool masksModule(int i, int j) const = 0;

  // Flips every masked module of the top-left dimension x dimension square.
  void unmaskBitMatrix(TBitMatrix &bits, int dimension) const;
};

// (i + j) mod 2 = 0
class TDataMask000 final : public TDataMask {
public:
  bool masksModule(int i, int j) const override { return ((i + j) & 0x01) == 0; }
};

// i mod 2 = 0
class TDataMask001 final : public TDataMask {
public:
  bool masksModule(int i, int /*j*/) const override { return (i & 0x01) == 0; }
};

// j mod 3 = 0
class TDataMask010 final : public TDataMask {
public:
  bool masksModule(int /*i*/, int j) const override { return j % 3 == 0; }
};

// (i + j) mod 3 = 0
class TDataMask011 final : public TDataMask {
public:
  bool masksModule(int i, int j) const override { return (i + j) % 3 == 0; }
};

// (i div 2 + j div 3) mod 2 = 0
class TDataMask100 final : public TDataMask {
public:
  bool masksModule(int i, int j) const override { return ((i / 2 + j / 3) & 0x01) == 0; }
};

// (i j) mod 2 + (i j) mod 3 = 0
class TDataMask101 final : public TDataMask {
public:
  bool masksModule(int i, int j) const override {
    const int product = i * j;
    return (product & 0x01) + product % 3 == 0;
  }
};

// ((i j) mod 2 + (i j) mod 3) mod 2 = 0
class TDataMask110 final : public TDataMask {
public:
  bool masksModule(int i, int j) const override {
    const int product = i * j;
    return (((product & 0x01) + product % 3) & 0x01) == 0;
  }
};

// ((i + j) mod 2 + (i j) mod 3) mod 2 = 0
class TDataMask111 final : public TDataMask {
public:
  bool masksModule(int i, int j) const override {
    return ((((i + j) & 0x01) + (i * j) % 3) & 0x01) == 0;
  }
};

} // namespace ruvqr::QrCode::Internal

/*
 * Works out arithmetic in fields of 2^m elements through power and logarithm tables, and builds
 * polynomial arithmetic on top of it. A field fills its tables once; a polynomial keeps a plain
 * pointer to its field and goes back to it for each product or inverse, so the field must outlive
 * its polynomials and stay at one address. Results pass through Create, which trims leading zeros,
 * or are existing polynomials shared again. Degree and zero tests rely on that trimming.
 */
#include "Common/ReedSolomon/GenericGF.h"

#include "Exceptions.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ruvqr::Common::ReedSolomon {

TGenericGF::TGenericGF(int32_t primitive, int32_t size, int32_t genBase)
    : FexpTable(static_cast<size_t>(size)), FGeneratorBase(genBase),
      FlogTable(static_cast<size_t>(size)), Fprimitive(primitive), Fsize(size) {
  int32_t x = 1;
  for (int32_t i = 0; i < size; ++i) {
    FexpTable[static_cast<size_t>(i)] = x;
    x <<= 1; // multiply by alpha = x
    // Doubling past the top element folds back by the primitive polynomial: with size 16 and 0x13,
    // 8 becomes 16, and 16 ^ 0x13 = 3.
    if (x >= size) {
      x = (x ^ primitive) & (size - 1);
    }
  }
  // exp(size-1) is 1 again; log(0) stays 0 and is never meaningful.
  for (int32_t i = 0; i < size - 1; ++i) {
    // Stopping before size - 1 keeps log(1) at 0; one more step would overwrite it with size - 1.
    FlogTable[static_cast<size_t>(FexpTable[static_cast<size_t>(i)])] = i;
  }
  FZero = TGenericGFPoly::Create(*this, {0});
  FOne = TGenericGFPoly::Create(*this, {1});
}

const TGenericGF &TGenericGF::Gf1024Field() {
  static const TGenericGF field(0x409, 1024, 1); // x^10 + x^3 + 1
  return field;
}
const TGenericGF &TGenericGF::Gf4096Field() {
  static const TGenericGF field(0x1069, 4096, 1); // x^12 + x^6 + x^5 + x^3 + 1
  return field;
}
const TGenericGF &TGenericGF::Gf64Field() {
  static const TGenericGF field(0x43, 64, 1); // x^6 + x + 1
  return field;
}
const TGenericGF &TGenericGF::Gf16Field() {
  static const TGenericGF field(0x13, 16, 1); // x^4 + x + 1
  return field;
}
const TGenericGF &TGenericGF::DataMatrixField() {
  static const TGenericGF field(0x12D, 256, 1); // x^8 + x^5 + x^3 + x^2 + 1
  return field;
}
const TGenericGF &TGenericGF::QrField() {
  // With base 0 the first root is alpha^0 = 1, and the decoder's forneyValues leaves out the extra
  // factor it applies for other bases.
  static const TGenericGF field(0x11D, 256, 0); // x^8 + x^4 + x^3 + x^2 + 1
  return field;
}
const TGenericGF &TGenericGF::Gf64FieldB() {
  static const TGenericGF field(0x43, 64, 1);
  return field;
}
const TGenericGF &TGenericGF::Gf256FieldB() {
  static const TGenericGF field(0x12D, 256, 1);
  return field;
}

int32_t TGenericGF::log(int32_t a) const {
  if (a == 0) {
    throw EArgumentException("wrong argument");
  }
  return FlogTable[static_cast<size_t>(a)];
}

int32_t TGenericGF::inverse(int32_t a) const {
  if (a == 0) {
    throw Exception("Artithmetic Exception");
  }
  // The logarithms of a and its inverse add up to size - 1. In the 16-element field log(2) = 1, so
  // the inverse is exp(14) = 9. For a = 1 this reads the last table entry, which is why the table
  // holds size entries.
  return FexpTable[static_cast<size_t>(Fsize - FlogTable[static_cast<size_t>(a)] - 1)];
}

IGenericGFPolyPtr TGenericGF::buildMonomial(int32_t degree, int32_t coefficient) const {
  if (degree < 0) {
    throw EArgumentException("Wrong argument");
  }
  if (coefficient == 0) {
    return FZero;
  }
  // The coefficient goes first and degree zeros follow: degree 3 with coefficient 5 gives [5, 0,
  // 0, 0].
  std::vector<int32_t> coefficients(static_cast<size_t>(degree) + 1, 0);
  coefficients[0] = coefficient;
  return TGenericGFPoly::Create(*this, std::move(coefficients));
}

std::string TGenericGF::ToString() const {
  char buffer[48];
  // The longest output, 8 hex digits and an 11-character number, takes 27 bytes with its
  // terminator.
  std::snprintf(buffer, sizeof buffer, "GF(0x%x,%d)", static_cast<unsigned>(Fprimitive), Fsize);
  return buffer;
}

// ---------------------------------------------------------------------------

IGenericGFPolyPtr TGenericGFPoly::Create(const TGenericGF &field,
                                         std::vector<int32_t> coefficients) {
  // Ownership by a shared_ptr from the start is what lets self() call shared_from_this.
  return std::make_shared<const TGenericGFPoly>(Key{}, field, std::move(coefficients));
}

TGenericGFPoly::TGenericGFPoly(Key, const TGenericGF &field, std::vector<int32_t> coefficients)
    : Ffield(&field) {
  if (coefficients.empty()) {
    throw EArgumentException("Wrong arguments");
  }
  // The degree is the array length minus one and isZero looks at the first entry alone, so [0, 0,
  // 5, 1] must become [5, 1], and an array of zeros [0].
  if (coefficients.size() > 1 && coefficients[0] == 0) {
    const auto firstNonZero =
        std::find_if(coefficients.begin(), coefficients.end(), [](int32_t c) { return c != 0; });
    if (firstNonZero == coefficients.end()) {
      Fcoefficients = {0};
    } else {
      Fcoefficients.assign(firstNonZero, coefficients.end());
    }
  } else {
    Fcoefficients = std::move(coefficients);
  }
}

IGenericGFPolyPtr TGenericGFPoly::self() const {
  return shared_from_this();
}

void TGenericGFPoly::checkSameField(const TGenericGFPoly &other) const {
  // Compares addresses, not parameters.
  if (Ffield != other.Ffield) {
    throw EArgumentException("GenericGFPolys do not have same GenericGF field");
  }
}

int32_t TGenericGFPoly::evaluateAt(int32_t a) const {
  if (a == 0) {
    return getCoefficient(0);
  }
  if (a == 1) {
    int32_t result = 0;
    for (const int32_t c : Fcoefficients) {
      result ^= c;
    }
    return result;
  }
  // Horner's rule from the highest degree down: [1, 1, 1] at 2 goes 1, 2 ^ 1 = 3, 6 ^ 1 = 7.
  int32_t result = Fcoefficients[0];
  for (size_t i = 1; i < Fcoefficients.size(); ++i) {
    result = Ffield->multiply(a, result) ^ Fcoefficients[i];
  }
  return result;
}

IGenericGFPolyPtr TGenericGFPoly::addOrSubtract(const IGenericGFPolyPtr &other) const {
  checkSameField(*other);
  if (isZero()) {
    return other;
  }
  if (other->isZero()) {
    return self();
  }
  // The longer array (the receiver's when both are equal) gives the length.
  const bool receiverLonger = Fcoefficients.size() >= other->Fcoefficients.size();
  const std::vector<int32_t> *larger = receiverLonger ? &Fcoefficients : &other->Fcoefficients;
  const std::vector<int32_t> *smaller = receiverLonger ? &other->Fcoefficients : &Fcoefficients;
  std::vector<int32_t> sumDiff(*larger);
  // Lines up the constant terms, which sit at the array ends: [1, 2, 3] plus [1, 2] gives [1, 3,
  // 1].
  const size_t lengthDiff = larger->size() - smaller->size();
  for (size_t i = lengthDiff; i < larger->size(); ++i) {
    sumDiff[i] = (*smaller)[i - lengthDiff] ^ (*larger)[i];
  }
  // Equal leading coefficients cancel to zero here and Create drops them; divide needs this for
  // its remainder to shrink.
  return Create(*Ffield, std::move(sumDiff));
}

IGenericGFPolyPtr TGenericGFPoly::multiply(const IGenericGFPolyPtr &other) const {
  checkSameField(*other);
  if (isZero() || other->isZero()) {
    return Ffield->Zero();
  }
  const std::vector<int32_t> &a = Fcoefficients;
  const std::vector<int32_t> &b = other->Fcoefficients;
  std::vector<int32_t> product(a.size() + b.size() - 1, 0);
  for (size_t i = 0; i < a.size(); ++i) {
    for (size_t j = 0; j < b.size(); ++j) {
      product[i + j] ^= Ffield->multiply(a[i], b[j]);
    }
  }
  return Create(*Ffield, std::move(product));
}

IGenericGFPolyPtr TGenericGFPoly::multiply(int32_t scalar) const {
  if (scalar == 0) {
    return Ffield->Zero();
  }
  if (scalar == 1) {
    return self();
  }
  std::vector<int32_t> product(Fcoefficients.size());
  for (size_t i = 0; i < Fcoefficients.size(); ++i) {
    product[i] = Ffield->multiply(Fcoefficients[i], scalar);
  }
  return Create(*Ffield, std::move(product));
}

IGenericGFPolyPtr TGenericGFPoly::multiplyByMonomial(int32_t degree, int32_t coefficient) const {
  if (degree < 0) {
    throw EArgumentException("Wrong arguments");
  }
  if (coefficient == 0) {
    return Ffield->Zero();
  }
  // The trailing zeros raise the degree: [3, 1] times 2x^2 gives [6, 2, 0, 0].
  std::vector<int32_t> product(Fcoefficients.size() + static_cast<size_t>(degree), 0);
  for (size_t i = 0; i < Fcoefficients.size(); ++i) {
    product[i] = Ffield->multiply(Fcoefficients[i], coefficient);
  }
  return Create(*Ffield, std::move(product));
}

std::vector<IGenericGFPolyPtr> TGenericGFPoly::divide(const IGenericGFPolyPtr &other) const {
  checkSameField(*other);
  if (other->isZero()) {
    throw EArgumentException("Divide by 0");
  }
  IGenericGFPolyPtr quotient = Ffield->Zero();
  IGenericGFPolyPtr remainder = self();
  // Non-zero, since a zero divisor was refused and leading zeros are trimmed, so inverse cannot
  // throw.
  const int32_t denominatorLeadingTerm = other->getCoefficient(other->degree());
  const int32_t inverseDenominatorLeadingTerm = Ffield->inverse(denominatorLeadingTerm);
  // The zero polynomial also has degree 0, so without the isZero test a constant divisor would
  // keep this loop running forever.
  while (remainder->degree() >= other->degree() && !remainder->isZero()) {
    const int32_t degreeDifference = remainder->degree() - other->degree();
    const int32_t scale = Ffield->multiply(remainder->getCoefficient(remainder->degree()),
                                           inverseDenominatorLeadingTerm);
    // Has the remainder's leading term, so adding it cancels that term. For [1, 0, 0] by [1, 1]
    // the remainder goes to [1, 0], then [1], with quotient [1, 1].
    const IGenericGFPolyPtr term = other->multiplyByMonomial(degreeDifference, scale);
    const IGenericGFPolyPtr iterationQuotient = Ffield->buildMonomial(degreeDifference, scale);
    quotient = quotient->addOrSubtract(iterationQuotient);
    remainder = remainder->addOrSubtract(term);
  }
  return {quotient, remainder};
}

// Writes coefficients as powers of alpha: [3, 1, 1] in the 16-element field gives "a^4x^2 + x +
// 1". The zero polynomial gives an empty string.
std::string TGenericGFPoly::ToString() const {
  std::string result;
  result.reserve(8 * static_cast<size_t>(degree() + 1));
  for (int32_t d = degree(); d >= 0; --d) {
    const int32_t coefficient = getCoefficient(d);
    if (coefficient == 0) {
      continue;
    }
    if (!result.empty()) {
      result += " + ";
    }
    // A coefficient of 1 is left out before a power of x, but a constant 1 must be written or its
    // term would be blank.
    if (d == 0 || coefficient != 1) {
      const int32_t alphaPower = Ffield->log(coefficient);
      if (alphaPower == 0) {
        result += '1';
      } else if (alphaPower == 1) {
        result += 'a';
      } else {
        result += "a^" + std::to_string(alphaPower);
      }
    }
    if (d == 1) {
      result += 'x';
    } else if (d != 0) {
      result += "x^" + std::to_string(d);
    }
  }
  return result;
}

} // namespace ruvqr::Common::ReedSolomon

#pragma once
// Arithmetic in the finite fields GF(2^m) and polynomials over them, as used
// by the Reed-Solomon decoder of the 2-D symbologies.
//
// The eight shared fields are built on first use (function-local statics, so
// the first use from several threads at once is safe) and are read-only
// afterwards. Polynomials are immutable and reference-counted through
// std::shared_ptr, whose counts change atomically, so the shared Zero and One
// polynomials of a field may be handed out to any number of scan threads.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ruvqr::Common::ReedSolomon {

class TGenericGFPoly;
using IGenericGFPoly = TGenericGFPoly;
// Polynomials never change after construction, so they are shared as const.
using IGenericGFPolyPtr = std::shared_ptr<const IGenericGFPoly>;

class TGenericGF {
public:
  // Builds the exponent and logarithm tables of the field with the given
  // primitive polynomial (bit k = coefficient of x^k) and 2^m elements.
  // Generator base is the exponent b of the first root alpha^b of the code's
  // generator polynomial.
  TGenericGF(int32_t primitive, int32_t size, int32_t genBase);
  TGenericGF(const TGenericGF &) = delete;
  TGenericGF &operator=(const TGenericGF &) = delete;

  // The shared fields. Each returns its own object: GF64FieldB and
  // Gf256FieldB have the parameters of Gf64Field and DataMatrixField but are
  // different fields (polynomials of the two cannot be mixed).
  static const TGenericGF &Gf1024Field();
  static const TGenericGF &Gf4096Field();
  static const TGenericGF &Gf64Field();
  static const TGenericGF &Gf16Field();
  static const TGenericGF &DataMatrixField(); // x^8+x^5+x^3+x^2+1, base 1
  static const TGenericGF &QrField();         // x^8+x^4+x^3+x^2+1, base 0
  static const TGenericGF &Gf64FieldB();
  static const TGenericGF &Gf256FieldB();
  // Alternative names of the two 256-element fields the readers use.
  static const TGenericGF &QrCodeField256() { return QrField(); }
  static const TGenericGF &DataMatrixField256() { return DataMatrixField(); }

  static int32_t addOrSubtract(int32_t a, int32_t b) { return a ^ b; }

  // alpha^a; a must be in 0 .. size-1 (not checked).
  int32_t exp(int32_t a) const { return FexpTable[static_cast<size_t>(a)]; }
  // Discrete logarithm; a = 0 raises EArgumentException("wrong argument").
  int32_t log(int32_t a) const;
  // Multiplicative inverse; a = 0 raises Exception("Artithmetic Exception").
  int32_t inverse(int32_t a) const;
  int32_t multiply(int32_t a, int32_t b) const {
    if (a == 0 || b == 0) {
      return 0;
    }
    // The sum of two logarithms is below 2 (size - 1): one subtraction does
    // the reduction mod (size - 1).
    int32_t logSum = FlogTable[static_cast<size_t>(a)] + FlogTable[static_cast<size_t>(b)];
    if (logSum >= Fsize - 1) {
      logSum -= Fsize - 1;
    }
    return FexpTable[static_cast<size_t>(logSum)];
  }
  // coefficient * x^degree; degree < 0 raises EArgumentException.
  IGenericGFPolyPtr buildMonomial(int32_t degree, int32_t coefficient) const;

  int32_t GeneratorBase() const { return FGeneratorBase; }
  int32_t size() const { return Fsize; }
  int32_t primitive() const { return Fprimitive; }
  const IGenericGFPolyPtr &Zero() const { return FZero; }
  const IGenericGFPolyPtr &One() const { return FOne; }

  // "GF(0x<primitive in hex>,<size>)".
  std::string ToString() const;

private:
  std::vector<int32_t> FexpTable;
  int32_t FGeneratorBase;
  std::vector<int32_t> FlogTable;
  IGenericGFPolyPtr FZero;
  IGenericGFPolyPtr FOne;
  int32_t Fprimitive;
  int32_t Fsize;
};

// An immutable polynomial over a TGenericGF. Coefficients are stored highest
// degree first; there is never a leading zero except in the zero polynomial
// itself ([0]). Create through TGenericGFPoly::Create.
class TGenericGFPoly : public std::enable_shared_from_this<TGenericGFPoly> {
  struct Key {}; // restricts construction to Create()

public:
  // An empty coefficient array raises EArgumentException("Wrong arguments");
  // leading zeros are dropped.
  static IGenericGFPolyPtr Create(const TGenericGF &field, std::vector<int32_t> coefficients);
  TGenericGFPoly(Key, const TGenericGF &field, std::vector<int32_t> coefficients);

  int32_t get_Degree() const { return static_cast<int32_t>(Fcoefficients.size()) - 1; }
  bool get_isZero() const { return Fcoefficients[0] == 0; }
  const TGenericGF &get_field() const { return *Ffield; }
  const std::vector<int32_t> &get_coefficients() const { return Fcoefficients; }

  int32_t degree() const { return get_Degree(); }
  bool isZero() const { return get_isZero(); }
  const TGenericGF &Field() const { return get_field(); }
  const std::vector<int32_t> &coefficients() const { return get_coefficients(); }

  // The polynomials of a different field object (even one with the same
  // parameters) raise EArgumentException in the four operations below.
  IGenericGFPolyPtr addOrSubtract(const IGenericGFPolyPtr &other) const;
  // {quotient, remainder}; a zero divisor raises EArgumentException("Divide by 0").
  std::vector<IGenericGFPolyPtr> divide(const IGenericGFPolyPtr &other) const;
  int32_t evaluateAt(int32_t a) const;
  // Coefficient of x^degree (not range-checked).
  int32_t getCoefficient(int32_t degree) const {
    return Fcoefficients[Fcoefficients.size() - 1 - static_cast<size_t>(degree)];
  }
  IGenericGFPolyPtr multiply(int32_t scalar) const;
  IGenericGFPolyPtr multiply(const IGenericGFPolyPtr &other) const;
  IGenericGFPolyPtr multiplyByMonomial(int32_t degree, int32_t coefficient) const;
  std::string ToString() const;

private:
  void checkSameField(const TGenericGFPoly &other) const;
  IGenericGFPolyPtr self() const;

  std::vector<int32_t> Fcoefficients;
  const TGenericGF *Ffield;
};

} // namespace ruvqr::Common::ReedSolomon

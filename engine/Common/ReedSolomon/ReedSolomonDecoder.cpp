#include "Common/ReedSolomon/ReedSolomonDecoder.h"

#include <stdexcept>
#include <utility>

namespace ruvqr::Common::ReedSolomon {

bool TReedSolomonDecoder::decode(std::vector<int32_t> &received, int32_t twoS) const {
  // Guard the table look-ups: every codeword must be a field element and the
  // field must hold the 2t roots alpha^b .. alpha^(b+2t-1).
  if (received.empty() || twoS < 0 || twoS + field->GeneratorBase() > field->size()) {
    return false;
  }
  for (const int32_t codeword : received) {
    if (codeword < 0 || codeword >= field->size()) {
      return false;
    }
  }
  try {
    std::vector<int32_t> syndromeCoefficients;
    if (computeSyndromes(received, twoS, syndromeCoefficients)) {
      return true;
    }
    const IGenericGFPolyPtr syndrome = TGenericGFPoly::Create(*field, syndromeCoefficients);
    KeyEquationSolution solution;
    if (!solveKeyEquation(field->buildMonomial(twoS, 1), syndrome, twoS, solution)) {
      return false;
    }
    // A block with 2t check codewords can correct at most t errors; a longer
    // locator (possible when twoS is odd) would only guess.
    if (solution.sigma->degree() > twoS / 2) {
      return false;
    }
    const std::vector<int32_t> errorLocations = chienSearch(*solution.sigma);
    if (errorLocations.empty()) {
      return false;
    }
    const std::vector<int32_t> errorMagnitudes = forneyValues(*solution.omega, errorLocations);
    const auto length = static_cast<int32_t>(received.size());
    for (size_t i = 0; i < errorLocations.size(); ++i) {
      const int32_t position = length - 1 - field->log(errorLocations[i]);
      if (position < 0) {
        return false;
      }
      received[static_cast<size_t>(position)] ^= errorMagnitudes[i];
    }
    // Accept the correction only if it produced a codeword.
    return computeSyndromes(received, twoS, syndromeCoefficients);
  } catch (const std::exception &) {
    // Not reachable with a valid field (every value given to log/inverse is
    // non-zero); kept so that an uncorrectable block can only ever give false.
    return false;
  }
}

bool TReedSolomonDecoder::computeSyndromes(const std::vector<int32_t> &received, int32_t twoS,
                                           std::vector<int32_t> &syndromes) const {
  // syndrome i = received(alpha^(i + base)), stored at index twoS - 1 - i.
  // All 2t Horner evaluations advance together, one codeword at a time, so
  // that they do not wait on one another.
  const auto count = static_cast<size_t>(twoS);
  std::vector<int32_t> roots(count);
  for (size_t i = 0; i < count; ++i) {
    roots[i] = field->exp(static_cast<int32_t>(i) + field->GeneratorBase());
  }
  std::vector<int32_t> values(count, 0);
  for (const int32_t codeword : received) {
    for (size_t i = 0; i < count; ++i) {
      values[i] = field->multiply(roots[i], values[i]) ^ codeword;
    }
  }
  syndromes.assign(count, 0);
  bool noError = true;
  for (size_t i = 0; i < count; ++i) {
    syndromes[count - 1 - i] = values[i];
    if (values[i] != 0) {
      noError = false;
    }
  }
  return noError;
}

bool TReedSolomonDecoder::solveKeyEquation(IGenericGFPolyPtr a, IGenericGFPolyPtr b, int32_t R,
                                           KeyEquationSolution &solution) const {
  if (a->degree() < b->degree()) {
    std::swap(a, b);
  }
  IGenericGFPolyPtr rLast = a;
  IGenericGFPolyPtr r = b;
  IGenericGFPolyPtr tLast = field->Zero();
  IGenericGFPolyPtr t = field->One();

  while (r->degree() >= R / 2) {
    const IGenericGFPolyPtr rLastLast = rLast;
    const IGenericGFPolyPtr tLastLast = tLast;
    rLast = r;
    tLast = t;
    if (rLast->isZero()) {
      return false; // Euclid's algorithm already terminated
    }
    r = rLastLast;
    IGenericGFPolyPtr q = field->Zero();
    const int32_t denominatorLeadingTerm = rLast->getCoefficient(rLast->degree());
    const int32_t dltInverse = field->inverse(denominatorLeadingTerm);
    while (r->degree() >= rLast->degree() && !r->isZero()) {
      const int32_t degreeDiff = r->degree() - rLast->degree();
      const int32_t scale = field->multiply(r->getCoefficient(r->degree()), dltInverse);
      q = q->addOrSubtract(field->buildMonomial(degreeDiff, scale));
      r = r->addOrSubtract(rLast->multiplyByMonomial(degreeDiff, scale));
    }
    t = q->multiply(tLast)->addOrSubtract(tLastLast);
    if (r->degree() >= rLast->degree()) {
      return false; // division did not reduce the degree
    }
  }

  const int32_t sigmaTildeAtZero = t->getCoefficient(0);
  if (sigmaTildeAtZero == 0) {
    return false;
  }
  const int32_t inverse = field->inverse(sigmaTildeAtZero);
  solution.sigma = t->multiply(inverse);
  solution.omega = r->multiply(inverse);
  return true;
}

std::vector<int32_t> TReedSolomonDecoder::chienSearch(const IGenericGFPoly &errorLocator) const {
  const int32_t numErrors = errorLocator.degree();
  if (numErrors == 1) {
    // Shortcut: the single root is known directly.
    return {errorLocator.getCoefficient(1)};
  }
  std::vector<int32_t> result;
  result.reserve(static_cast<size_t>(numErrors));
  for (int32_t i = 1; i < field->size() && static_cast<int32_t>(result.size()) < numErrors; ++i) {
    if (errorLocator.evaluateAt(i) == 0) {
      result.push_back(field->inverse(i));
    }
  }
  if (static_cast<int32_t>(result.size()) != numErrors) {
    return {}; // locator degree does not match the number of roots
  }
  return result;
}

std::vector<int32_t>
TReedSolomonDecoder::forneyValues(const IGenericGFPoly &errorEvaluator,
                                  const std::vector<int32_t> &errorLocations) const {
  const size_t s = errorLocations.size();
  std::vector<int32_t> result(s);
  for (size_t i = 0; i < s; ++i) {
    const int32_t xiInverse = field->inverse(errorLocations[i]);
    int32_t denominator = 1;
    for (size_t j = 0; j < s; ++j) {
      if (i != j) {
        denominator =
            field->multiply(denominator, field->multiply(errorLocations[j], xiInverse) ^ 1);
      }
    }
    result[i] = field->multiply(errorEvaluator.evaluateAt(xiInverse), field->inverse(denominator));
    if (field->GeneratorBase() != 0) {
      result[i] = field->multiply(result[i], xiInverse);
    }
  }
  return result;
}

} // namespace ruvqr::Common::ReedSolomon

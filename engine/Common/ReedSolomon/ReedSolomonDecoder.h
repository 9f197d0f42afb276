#pragma once
// Reed-Solomon error correction of one codeword block over a shared field.

#include "Common/ReedSolomon/GenericGF.h"

#include <cstdint>
#include <vector>

namespace ruvqr::Common::ReedSolomon {

class TReedSolomonDecoder {
public:
  // The field is one of TGenericGF's shared fields; it is not owned.
  explicit TReedSolomonDecoder(const TGenericGF &field) : field(&field) {}

  // Corrects `received` (codewords in transmission order, highest-degree
  // coefficient first) in place. twoS is the number of error-correction
  // codewords in the block. Returns true when the block was error-free or has
  // been corrected, false when it cannot be corrected; on false the array may
  // hold partial corrections and must be discarded. Never throws: codewords
  // outside the field, an empty block or a twoS the field cannot provide
  // roots for also give false. A correction is accepted only when it locates
  // at most twoS/2 errors and the corrected block is a codeword.
  bool decode(std::vector<int32_t> &received, int32_t twoS) const;

private:
  // Fills syndromes (highest index = S_0) and returns true when all are zero.
  bool computeSyndromes(const std::vector<int32_t> &received, int32_t twoS,
                        std::vector<int32_t> &syndromes) const;
  struct KeyEquationSolution {
    IGenericGFPolyPtr sigma; // error locator
    IGenericGFPolyPtr omega; // error evaluator
  };
  // Extended Euclid on (a, b) until the remainder's degree drops below R/2;
  // false when the key equation has no usable solution.
  bool solveKeyEquation(IGenericGFPolyPtr a, IGenericGFPolyPtr b, int32_t R,
                        KeyEquationSolution &solution) const;
  // Inverses of the locator's roots; empty when their count differs from
  // the locator's degree.
  std::vector<int32_t> chienSearch(const IGenericGFPoly &errorLocator) const;
  std::vector<int32_t> forneyValues(const IGenericGFPoly &errorEvaluator,
                                    const std::vector<int32_t> &errorLocations) const;

  const TGenericGF *field;
};

} // namespace ruvqr::Common::ReedSolomon

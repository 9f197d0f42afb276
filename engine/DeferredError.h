#pragma once
// A search for every symbol of an image goes on past a symbol whose data
// raise a decoding error: the error is kept and raised only when the search
// found nothing, so that one faulty symbol neither hides the others nor
// vanishes without a word when it is all there is.

#include "Exceptions.h"

#include <exception>
#include <utility>

namespace ruvqr {

class TDeferredError {
public:
  // Runs `attempt`; a decoding error (ruvqr::Exception) it raises is kept,
  // the first one only, instead of passing.
  template <class TAttempt> void Run(TAttempt &&attempt) {
    try {
      std::forward<TAttempt>(attempt)();
    } catch (const Exception &) {
      if (!FError)
        FError = std::current_exception();
    }
  }
  // Raises the kept error when the search found nothing.
  void RaiseIfNothingFound(bool foundNothing) const {
    if (foundNothing && FError)
      std::rethrow_exception(FError);
  }

private:
  std::exception_ptr FError;
};

} // namespace ruvqr

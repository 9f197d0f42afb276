#pragma once
// The engine's exception types. Each carries the fixed English message given
// where it is raised; callers may compare what() with that text.

#include <stdexcept>
#include <string>

namespace ruvqr {

// An argument a caller passed is invalid.
class EArgumentException : public std::invalid_argument {
public:
  using std::invalid_argument::invalid_argument;
};

// The operation is not supported by this object.
class ENotImplemented : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

// The operation is not valid in the object's current state.
class EInvalidOpException : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

// A value is not of the kind the caller asked for (a checked cast failed).
class EInvalidCast : public std::logic_error {
public:
  using std::logic_error::logic_error;
};

// The general decoding error ("Format exception" and the like). These are the
// only errors that pass out of a reader instead of a null result.
class Exception : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

} // namespace ruvqr

#pragma once
// QR Code structured append: up to sixteen symbols that carry one message
// between them. Each part states its position, the number of parts and a
// parity byte common to the whole set.

#include "ReadResult.h"

#include <memory>
#include <vector>

namespace ruvqr {

// `results` with, for every complete set of QR parts among them (every
// position of one count and one parity present), one more result right
// before the set's first part: the parts' texts and raw bytes joined in
// sequence order, with STRUCTURED_APPEND_JOINED (the number of parts) and
// STRUCTURED_APPEND_PARITY, its points the corners of the box around the
// parts (top-left, bottom-left, bottom-right, top-right). A position read
// twice (a part printed twice) takes its first reading. Incomplete sets add
// nothing. The parts stay as they are.
std::vector<std::unique_ptr<TReadResult>>
InsertJoinedStructuredAppend(std::vector<std::unique_ptr<TReadResult>> results);

} // namespace ruvqr

#pragma once
// Loops over every pixel of a frame are written so that the compiler can
// turn them into vector instructions. On x86-64 the functions holding them
// are also built for AVX2, whose wider vectors and byte shuffles make such
// loops several times shorter; the loader picks that build where the
// processor has AVX2 and the plain one elsewhere. Both give the same
// results (integer arithmetic only). Sanitizer builds keep the plain one.

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__SANITIZE_ADDRESS__) &&                \
    !defined(__SANITIZE_THREAD__)
#define RUVQR_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define RUVQR_VECTOR_CLONES
#endif

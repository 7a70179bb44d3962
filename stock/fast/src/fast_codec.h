// The FAST decoder of the stock servers' bodies: a codec object and typed decode calls keyed
// by a 32-bit tag (see fast_tag.h). Every call returns 0 or -1; the last error stays in the
// codec (fast_error_text). Integers are stop-bit coded, texts are stop-bit terminated ASCII,
// byte values carry a 16-bit big-endian length. The codec never copies the attached bytes.
#pragma once

#include <cstdint>
#include <cstdio>

#include "port/visibility.h"

struct FastCodec;

ZV_TEST_API FastCodec* fast_create_codec();
ZV_TEST_API int fast_destroy_codec(FastCodec* codec);
ZV_TEST_API void fast_reset_codec(FastCodec* codec);

ZV_TEST_API int fast_attach_input(FastCodec* codec, const uint8_t* bytes, int length);
ZV_TEST_API int fast_input_rest(FastCodec* codec, const uint8_t** bytes, int* length);

// The presence map of the next message: the number of map bytes (1 to 8), or -1.
ZV_TEST_API int fast_decode_new_msg(FastCodec* codec);
ZV_TEST_API int fast_decode_end_msg(FastCodec* codec);

ZV_TEST_API int fast_decode_u32(FastCodec* codec, uint32_t tag, uint32_t* value);
ZV_TEST_API int fast_decode_i32(FastCodec* codec, uint32_t tag, int32_t* value);
ZV_TEST_API int fast_decode_u64(FastCodec* codec, uint32_t tag, uint64_t* value);
ZV_TEST_API int fast_decode_i64(FastCodec* codec, uint32_t tag, int64_t* value);
// The text NUL-padded to `size` bytes.
ZV_TEST_API int fast_decode_str(FastCodec* codec, uint32_t tag, char* out, int size);
// In: the capacity of `out`; out: the value's length.
ZV_TEST_API int fast_decode_bin(FastCodec* codec, uint32_t tag, uint8_t* out, int* size);

// Whether the current message's presence map sets the tag's field: 1, 0, or -1 (bad codec).
ZV_TEST_API int fast_field_present(FastCodec* codec, uint32_t tag);

// The last error as "[op] type|operator|template|field name: message" (owned by the codec).
ZV_TEST_API const char* fast_error_text(FastCodec* codec);
ZV_TEST_API int fast_print_error(FastCodec* codec, FILE* stream);

#pragma once

#include <cstddef>
#include <cstdint>

// The readers of outside input, each fed arbitrary bytes. Used by the libFuzzer programs in fuzz/
// and by the regression test that replays their saved inputs. Each aborts on a broken invariant.
namespace FuzzTargets {
void settingsFile(const uint8_t* data, size_t size);
void messageFile(const uint8_t* data, size_t size);
void messageTextFile(const uint8_t* data, size_t size);
void updateDocument(const uint8_t* data, size_t size);
void httpReply(const uint8_t* data, size_t size);
} // namespace FuzzTargets

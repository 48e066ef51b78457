// Turns the bytes a terminal sends into the key codes the program reads: the
// escape sequences of cursor and function keys become their two-code form, the
// keypad's application-mode sequences become their characters, every other
// complete sequence (and Escape with a printable character, as Alt sends it)
// becomes one key without a character, the erase character becomes Backspace,
// and everything else passes as it is.
#pragma once

#include <cstddef>
#include <deque>
#include <string>

namespace platform {

// What a run of bytes that starts with Escape is.
enum class SequenceKind {
  Key,          // a key without a character: Length bytes give First then Second
  Character,    // a key with a character (the keypad): Length bytes give First
  NotSequence,  // the first Length bytes are not a key; deliver them as they are
  NeedMore,     // a key sequence may still follow; wait for more bytes
};

struct SequenceMatch {
  SequenceKind Kind = SequenceKind::NeedMore;
  std::size_t Length = 0;
  int First = 0;   // 0 for F1..F10, 224 for the cursor block; the character
  int Second = 0;  // the scan code
  // The sequence went on past kMaxSequenceLength: the rest of its parameter
  // bytes and its final byte are still to come and belong to this key.
  bool Overlong = false;
};

// Longest sequence waited for; the rest of a longer one is skipped.
inline constexpr std::size_t kMaxSequenceLength = 16;
inline constexpr unsigned char kEscape = 27;

// Lead code and scan code of keys without a character.
inline constexpr int kFunctionLead = 0;
inline constexpr int kCursorLead = 224;
// Ctrl-@ sends a NUL byte; it is a key of its own, as a PC keyboard gives it.
inline constexpr int kCtrlAtScan = 3;
// Any sequence that names no key the program knows (Shift-Tab, keypad 5,
// Shift-F1, Alt with a letter ...).
inline constexpr int kUnknownKeyScan = 255;
// How long the rest of an escape sequence may take to arrive; a terminal sends
// a sequence at once, a person cannot type Escape and [ that fast.
inline constexpr int kSequenceTimeoutMs = 50;

// Classifies `count` bytes that begin with Escape. Allocates nothing and keeps
// no state, so that a signal handler may call it too.
SequenceMatch MatchSequence(const unsigned char* bytes, std::size_t count);

struct DecodedKey {
  int Code = 0;
  bool FromSequence = false;  // one of the two codes of a key without a character
  bool Lead = false;          // the first of those two codes
};

struct KeyDecoder {
  bool DecodeSequences = true;    // false: every byte is one key (piped input)
  int EraseByte = -1;             // the byte that arrives as Backspace (8); -1 for none
  int KillByte = -1;              // the byte that arrives as Ctrl-U (21); -1 for none
  int WordEraseByte = -1;         // the byte that arrives as Ctrl-W (23); -1 for none
  std::string Pending;            // the start of a sequence still being received
  bool SkippingSequence = false;  // the rest of an overlong sequence is still arriving
  std::deque<DecodedKey> Ready;   // keys decoded and not yet taken
};

// Adds one received byte.
void FeedByte(KeyDecoder& decoder, unsigned char byte);
// No further byte came within the sequence timeout (or input ended): a lone
// Escape is the Escape key, the start of a sequence is one unknown key.
void FeedTimeout(KeyDecoder& decoder);
// True while bytes are held back waiting for the rest of a sequence.
bool NeedsMoreBytes(const KeyDecoder& decoder);
// Takes the next decoded key; false when there is none yet.
bool TakeKey(KeyDecoder& decoder, DecodedKey& key);

}  // namespace platform

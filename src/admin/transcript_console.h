// A console that shows a login as a transcript on standard output, for the
// preview: no key is waited for, the clock stands still, a screen clear
// becomes a page mark, and at an acknowledgement prompt one of the accepted
// responses is typed, so that everything after it is shown too.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace admin {

// The line that stands for the screen clear before page `page`.
std::string PageMark(int page);

struct TranscriptConsole : platform::Console {
  explicit TranscriptConsole(std::FILE* out) : Out(out) {}

  int ReadKey() override;
  int ReadKeyEcho() override;
  bool KeyAvailable() override { return false; }
  void Beep() override {}
  void Write(std::string_view text) override;
  long Seconds() override { return 0; }
  void SleepUntilSecond(long) override {}
  void ClearDisplay() override;
  void AwaitingResponse(const std::string& listed,
                        const std::vector<std::string>& accepted) override;

  std::FILE* Out;
  int Pages = 0;
  // Set when a dialogue came that no typed response can answer; key reads
  // then report the end of input, which ends the presentation.
  bool Unanswerable = false;

 private:
  std::deque<int> typing_;
  bool atLineStart_ = true;
  int dialogueAttempts_ = 0;  // responses typed since the last screen clear
};

}  // namespace admin

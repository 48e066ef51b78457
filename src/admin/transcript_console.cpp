// The transcript console of the preview.
#include "admin/transcript_console.h"

#include "admin/responses.h"
#include "base/format.h"
#include "present/line_input.h"

namespace admin {

std::string PageMark(int page) {
  return base::Format("----- page %d -----\n", page);
}

int TranscriptConsole::ReadKey() {
  if (!typing_.empty()) {
    int key = typing_.front();
    typing_.pop_front();
    return key;
  }
  if (Unanswerable) return platform::kEndOfInput;
  // A key wait: the user goes on at once.
  return ' ';
}

int TranscriptConsole::ReadKeyEcho() {
  int key = ReadKey();
  if (key != platform::kEndOfInput) Write(std::string(1, static_cast<char>(key)));
  return key;
}

void TranscriptConsole::Write(std::string_view text) {
  if (text.empty()) return;
  std::fwrite(text.data(), 1, text.size(), Out);
  atLineStart_ = text.back() == '\n';
}

void TranscriptConsole::ClearDisplay() {
  ++Pages;
  dialogueAttempts_ = 0;
  if (!atLineStart_) Write("\n");
  Write(PageMark(Pages));
}

void TranscriptConsole::AwaitingResponse(const std::string& listed,
                                         const std::vector<std::string>& accepted) {
  // A dialogue that asks again has refused what was typed (the locale's line
  // input did not take it): no typed response answers it.
  std::optional<std::string> response =
      ++dialogueAttempts_ > 1 ? std::nullopt : ResponseToType(listed, accepted, InUtf8Locale());
  if (!response) {
    Unanswerable = true;
    return;
  }
  for (char c : *response) typing_.push_back(static_cast<unsigned char>(c));
  typing_.push_back(present::kKeyEnter);
}

}  // namespace admin

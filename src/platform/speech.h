// Speech for players who cannot read the screen: each utterance goes to
// the speech-dispatcher daemon (through libspeechd, when the program was
// built with it), interrupting the one before, or is written as one line of
// a log file (what a headless run would have said).
#pragma once
#include <string>
#include <string_view>

namespace vok::platform {

enum class SpeechOutput { Off, Dispatcher, Log };

// Starts speech. With Dispatcher, false (and `error` says why: built
// without libspeechd, or no daemon to talk to) leaves speech off; with Log,
// false when the file cannot be written.
bool StartSpeech(SpeechOutput output, const std::string& logPath, std::string& error);
bool SpeechOn();
// Says the text (UTF-8), stopping what is being said. Line breaks in it
// are pauses; the log writes them as spaces, one utterance a line.
void Speak(std::string_view utf8);
void StopSpeech();
// The language of what is said from now on, as the translations name it
// ("en", "pt_BR"); speech-dispatcher is told it ("pt-BR"). "" keeps the
// daemon's own choice, for the game's own text.
void SetSpeechLanguage(const std::string& language);
// Whether this build can talk to speech-dispatcher.
bool SpeechDispatcherBuiltIn();

}  // namespace vok::platform

/*
 * Keeps one process-wide speech link and sends each utterance to a log file or to the
 * speech-dispatcher daemon. StartSpeech opens the chosen target and sets the output mode last, so
 * a failed start leaves the mode as it was. Speak picks its path by that mode, and StopSpeech
 * closes both targets and returns it to Off. The language may be set before or after the start,
 * since it is stored in the link and applied when a connection opens.
 */
#include "platform/speech.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

#ifdef VOK_HAVE_SPEECHD
#include <libspeechd.h>
#endif

namespace vok::platform {
namespace {

struct SpeechLink {
  std::mutex mutex;
  SpeechOutput output = SpeechOutput::Off;
  std::FILE* log = nullptr;
  std::string language;  // a speech-dispatcher language tag; "" for its own
#ifdef VOK_HAVE_SPEECHD
  SPDConnection* connection = nullptr;
#endif
};
SpeechLink& Link() {
  static SpeechLink* speech = new SpeechLink;  // threads may still speak at exit
  return *speech;
}

// One line of the log: line breaks and other control bytes become spaces.
std::string OneLine(std::string_view utf8) {
  std::string out;
  // The cast matters where char is signed: the bytes of "é" (C3 A9) would compare as negative and
  // be blanked. "a\nb" comes out as "a b".
  for (char c : utf8) out += (static_cast<unsigned char>(c) < 0x20) ? ' ' : c;
  return out;
}

}  // namespace

bool SpeechDispatcherBuiltIn() {
#ifdef VOK_HAVE_SPEECHD
  return true;
#else
  return false;
#endif
}

bool StartSpeech(SpeechOutput output, const std::string& logPath, std::string& error) {
  SpeechLink& s = Link();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (output == SpeechOutput::Log) {
    s.log = std::fopen(logPath.c_str(), "wb");
    if (!s.log) {
      error = "cannot write the speech log " + logPath;
      return false;
    }
    s.output = output;
    return true;
  }
  if (output == SpeechOutput::Dispatcher) {
#ifdef VOK_HAVE_SPEECHD
    char* why = nullptr;
    // The 1 lets the library start the daemon itself when none is running. On failure it may hand
    // back an allocated message, which is copied into the error text before being freed.
    s.connection = spd_open2("vok", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &why);
    if (!s.connection) {
      error = std::string("speech-dispatcher is not running or cannot be reached") +
              (why ? std::string(" (") + why + ")" : std::string()) + "; speech is off";
      std::free(why);
      return false;
    }
    std::free(why);
    if (!s.language.empty()) spd_set_language(s.connection, s.language.c_str());
    s.output = output;
    return true;
#else
    error = "this build of vok has no speech (it was built without libspeechd); speech is off";
    return false;
#endif
  }
  return true;
}

bool SpeechOn() { return Link().output != SpeechOutput::Off; }

void Speak(std::string_view utf8) {
  SpeechLink& s = Link();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.output == SpeechOutput::Log && s.log) {
    const std::string line = OneLine(utf8) + "\n";
    std::fwrite(line.data(), 1, line.size(), s.log);
    // Flushed per utterance, so the log is complete up to the last line even if the program ends
    // abruptly.
    std::fflush(s.log);
  }
#ifdef VOK_HAVE_SPEECHD
  if (s.output == SpeechOutput::Dispatcher && s.connection) {
    // Without the cancel, the new text would queue behind the one being spoken.
    spd_cancel(s.connection);
    // A string_view need not end in a null byte, which the C call relies on.
    const std::string text(utf8);
    spd_say(s.connection, SPD_TEXT, text.c_str());
  }
#endif
}

void SetSpeechLanguage(const std::string& language) {
  SpeechLink& s = Link();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::string tag = language;
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  s.language = tag;
#ifdef VOK_HAVE_SPEECHD
  if (s.connection && !tag.empty()) spd_set_language(s.connection, tag.c_str());
#endif
}

void StopSpeech() {
  SpeechLink& s = Link();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (s.log) std::fclose(s.log);
  s.log = nullptr;
#ifdef VOK_HAVE_SPEECHD
  if (s.connection) {
    spd_cancel(s.connection);
    spd_close(s.connection);
  }
  s.connection = nullptr;
#endif
  s.output = SpeechOutput::Off;
}

}  // namespace vok::platform

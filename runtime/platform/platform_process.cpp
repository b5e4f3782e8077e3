// Threads, the program's folder, the x87 precision and the end of the process.
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "platform/platform.h"

namespace runtime {

namespace {

void* ThreadEntry(void* body) {
  reinterpret_cast<void (*)()>(body)();
  return nullptr;
}

}  // namespace

bool StartThread(void (*body)()) {
  pthread_t thread;
  if (pthread_create(&thread, nullptr, ThreadEntry, reinterpret_cast<void*>(body)) != 0) {
    return false;
  }
  pthread_detach(thread);
  return true;
}

std::string ProgramFolderOf(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string(path);
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

bool ChangeToProgramFolder() {
  std::vector<char> buffer(65536);
  ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return false;
  std::string folder = ProgramFolderOf(std::string_view(buffer.data(), static_cast<size_t>(n)));
  return chdir(folder.c_str()) == 0;
}

void SetExtendedPrecision() {
#if defined(__x86_64__) || defined(__i386__)
  uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  word = static_cast<uint16_t>((word & ~0x0300u) | 0x0300u);  // precision control 11: 64 bits
  __asm__ volatile("fldcw %0" : : "m"(word));
#endif
}

uint16_t FpuControlWord() {
#if defined(__x86_64__) || defined(__i386__)
  uint16_t word = 0;
  __asm__ volatile("fnstcw %0" : "=m"(word));
  return word;
#else
  return 0;
#endif
}

void EndProcess(int code) {
  std::fflush(nullptr);
  _exit(code);
}

namespace {
// Written by the program's entry (and by tests) before other threads use it; read by any
// thread that shows a box. Release/acquire, so a box installed is seen whole.
std::atomic<MessageBoxFunction> messageBoxHandler{nullptr};
}  // namespace

void SetMessageBoxHandler(MessageBoxFunction handler) {
  messageBoxHandler.store(handler, std::memory_order_release);
}

int ShowMessageBox(const char* text, const char* caption, uint32_t style) {
  MessageBoxFunction handler = messageBoxHandler.load(std::memory_order_acquire);
  if (handler != nullptr) return handler(text, caption, style);
  std::fprintf(stderr, "%s: %s\n", caption, text);
  return MessageBoxFailed;
}

}  // namespace runtime

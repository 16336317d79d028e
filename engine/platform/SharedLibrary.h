#pragma once
// A shared library opened when first needed instead of linked: a launch that never uses
// it neither loads it nor what it links before main(). Never closed, so the functions
// found in it stay valid for the life of the process.

#include <dlfcn.h>

#include <string>

namespace engine {

class SharedLibrary {
 public:
  // Opens the library by its file name ("libcurl.so.4").
  explicit SharedLibrary(const char* fileName)
      : name(fileName), handle(::dlopen(fileName, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle) {
      const char* why = ::dlerror();
      problem = why ? why : name + " cannot be opened";
    }
  }

  [[nodiscard]] bool Opened() const noexcept { return handle != nullptr; }

  // Sets `function` to the library's function of that name, or to null; the first one
  // missing is named by Problem().
  template <class Function>
  void Find(Function& function, const char* functionName) {
    function = handle ? reinterpret_cast<Function>(::dlsym(handle, functionName)) : nullptr;
    if (!function && problem.empty()) problem = name + " lacks " + functionName + ", which the game uses";
  }

  // Why the library or one of its functions could not be had; empty when all went well.
  [[nodiscard]] const std::string& Problem() const noexcept { return problem; }

 private:
  std::string name;
  void* handle;
  std::string problem;
};

}  // namespace engine

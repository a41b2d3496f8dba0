#include "app/UncaughtException.h"

#include <string>

#include "app/MainObject.h"

namespace {

std::string WhatOf(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

}  // namespace

int EndRunAfterException(std::exception_ptr error, MainObject*& app, std::FILE* errors) {
    // The object goes first: the mount must stop even when writing the line fails.
    MainObject* doomed = app;
    app = nullptr;
    delete doomed;
    std::fprintf(errors, "scopecam: %s\n", WhatOf(error).c_str());
    std::fflush(errors);
    return 1;
}

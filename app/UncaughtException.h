// What main does with an exception that reaches it.
#pragma once

#include <cstdio>
#include <exception>

class MainObject;

// Ends a run that an exception cut short as a quit would have ended it: the
// application object, when there is one, is destroyed all the same (its destructor
// stops the mount, closes a recording and restores the ports) and app becomes null;
// then one line goes to errors, "scopecam: " and what the exception says ("unknown
// error" for one that is not a std::exception). Returns the exit status, 1.
int EndRunAfterException(std::exception_ptr error, MainObject*& app, std::FILE* errors);

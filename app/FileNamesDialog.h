// Dialog 130, the file names of pictures or of movies: the header names begin with,
// whether the numbering starts again at 000, and the telescope and observer that the
// headers of pictures and movies name. The telescope and observer are one pair for
// both, kept in the preferences.
#pragma once

#include "platform/MacTypes.h"

struct FileNamesAnswer {
    bool confirmed = false;         // OK ended the dialog (a quit ends it changing nothing)
    bool restartNumbering = false;  // the check box was on
};

// Shows header (and the kept telescope and observer) and runs the dialog until OK. On
// OK the header holds the text typed and the telescope and observer are kept.
FileNamesAnswer RunFileNamesDialog(StringPtr header);

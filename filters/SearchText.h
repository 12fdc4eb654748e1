#pragma once

#include <QString>

// A text typed for a search goes into SQL, where a NUL character would cut the
// statement short: such a text is refused with VelmarError (an invalid character).
void RequireValidSearchText(const QString &Text);

#pragma once

#include "net/trusted_release_keys.h"

#include <QString>

namespace tastoria {

// Why an update archive is refused, for the user: what its signature check found, in one
// sentence (translated; the source texts are Chinese). Shared by the update tab, which checks
// the archive before it hands over, and the updater, which checks it again before it changes
// anything. Valid gives an empty text.
QString signatureRefusalText(const SignatureCheck& check);

} // namespace tastoria

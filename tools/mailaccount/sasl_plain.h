// AUTH PLAIN in one round trip. vmime 0.9.2 runs PLAIN as if the server had to speak
// first (AUTH PLAIN, wait for "334", then the credentials), which costs a round trip
// on every send; RFC 4954 lets the client send the credentials with the command.
// installPlainInitialResponse() replaces vmime's PLAIN mechanism in its mechanism
// factory, for the whole process; SecureLogin calls it once.
#pragma once

namespace sendwerk::mailaccount {

void installPlainInitialResponse();

}  // namespace sendwerk::mailaccount

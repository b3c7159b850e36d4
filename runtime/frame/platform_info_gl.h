// The GL half of the platform-information query: whether the current GL
// context really offers an entry point.
#pragma once

namespace qbx {

// True when the GL version of the current context, or an extension it
// names, provides the entry point, and the GL loader has an address for
// it. The GL loader alone cannot tell: it hands out an address for any
// name. Which version or extension provides which entry point comes from
// the GL headers the runtime was built with; names they do not know answer
// false. False without a current context.
bool GLEntryPointOffered(const char* name);

}  // namespace qbx

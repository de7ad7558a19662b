// The store page addresses, fixed per build (CMake cache strings QUILLOR_*_URL).
#include "app/globals.h"

#ifndef QUILLOR_STORE_PAGE_URL
// Each address here is a fallback that applies only when the build has not defined the macro
// itself.
#define QUILLOR_STORE_PAGE_URL "market://details?id=org.quillor.game"
#endif
#ifndef QUILLOR_SECOND_STORE_PAGE_URL
#define QUILLOR_SECOND_STORE_PAGE_URL "https://quillor.example/second-store/apps/org.quillor.game"
#endif
#ifndef QUILLOR_MAKER_APPS_URL
#define QUILLOR_MAKER_APPS_URL "market://search?q=pub:Quillor"
#endif

// flgAmazon is read on every call, so a run-time override changes the page returned.
std::string appStorePageURL() { return flgAmazon ? QUILLOR_SECOND_STORE_PAGE_URL : QUILLOR_STORE_PAGE_URL; }
std::string makerAppsPageURL() { return QUILLOR_MAKER_APPS_URL; }

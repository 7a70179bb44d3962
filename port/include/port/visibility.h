// What a shared library shows other modules. Modules are built with hidden symbols where they
// say so; these mark the few declarations that stay visible.
#pragma once

// A function or class that other modules, programs or the module's own tests link.
#define ZV_API __attribute__((visibility("default")))

// A member of a class marked ZV_API that no other binary links: the class's type information
// stays visible to the modules that derive from it or check it, the member does not.
#define ZV_LOCAL __attribute__((visibility("hidden")))

// An interface passed between modules. Its type information (and vtable) stays visible, so
// every module that sees the type resolves it to one definition; the `Interfaces` library
// defines them in the global scope of every program.
#define ZV_INTERFACE __attribute__((visibility("default")))

// A module's internal function or class that only the module's own tests, fuzz programs and
// benchmarks link. A module whose tests link its static form (zv_add_static_form) keeps it
// hidden; the others export it for their tests.
#ifdef ZV_HIDE_TEST_API
#define ZV_TEST_API
#else
#define ZV_TEST_API __attribute__((visibility("default")))
#endif

#pragma once
// The environment every test program runs in, whatever shell or runner starts it: the
// offscreen platform, so that no display is needed, and the C locale, so that the process's
// regional settings are the same on every machine (the tests set their own). Called first
// thing in main, before the application object exists; the processes a test starts inherit it.
void SetTestEnvironment();

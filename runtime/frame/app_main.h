// The application's main routine. Every program on the runtime defines it;
// the runtime calls it once start-up has finished. It normally never
// returns: it ends through EndProgram (returning also ends the program).
#pragma once

void AppMain();

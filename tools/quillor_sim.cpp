// quillor-sim: runs the whole game on the headless backend from a script and prints its state
// as JSON. Exit status 0 (ran to the end), 1 (an `expect` failed), 2 (a script or usage error).
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/sim/simulator.h"

namespace {

// Turns the arguments into simulator options and one script, then hands the parsed commands to the
// simulator. The script is read and parsed as a whole before the simulator is built, so a parse
// error on the last line means that not even the first command runs. Results go to standard output
// and complaints to standard error, which leaves the output fit for a JSON reader.
const char* kHelp = R"(usage: quillor-sim [--assets DIR] [--store FILE] [SCRIPT]

Runs the game headless from SCRIPT (standard input when absent or `-`) and prints `dump`
output as JSON lines on standard output. Exit status: 0 the script ran to the end, 1 an
`expect` failed, 2 a script error (line and reason on standard error).

  --assets DIR   where the game's files are (default: the source tree's assets/)
  --store FILE   keep the persistent store in FILE (default: in memory)
  --help         this text

Before `launch`:
  screen W H                     window size in points (default 640 1136)
  seed N                         random seed (default 1)
  store int|bool|float|string KEY VALUE
  host METHOD true|false|missing answer of a ()Z host method, or make a method absent
  setting flgAmazon|Is_Test_Analytics on|off
At any time:
  launch                         native entry point, then the launch hook
  advance SECONDS | frames N     run frames of 1/60 s
  touch down|move|up X Y         one touch event, delivered in the frame this runs
  tap X Y | swipe X Y DX DY      events in consecutive frames
  tap-block N | swipe-block N up|down|left|right | tap-machine M
  tap-node TAG[/TAG...]          centre of the node reached from the scene by child tags
  key back|other                 a key release, delivered in the frame this runs
  callback NAME [ARG...]         a host native method, called from another thread; its
                                 effect lands in the frame this runs
  background | foreground        the app leaves / comes back
  restart                        a new process: launch again, the store kept
  level N [D]                    store Count_Level N, Display_Level D; start the play scene
  moves N                        set the running play scene's moves left (0..999)
  dump                           print the state as one JSON line
  expect PATH OP VALUE           compare a state value (== != < <= > >=); failure exits 1
)";

}  // namespace

int main(int argc, char** argv) {
    sim::Options options;
#ifdef QUILLOR_ASSETS_DIR
    // Set ahead of the argument loop so that --assets can replace it. Without the macro, the
    // default in sim::Options stands.
    options.assetsDir = QUILLOR_ASSETS_DIR;
#endif
    std::string scriptPath = "-";
    // Kept apart from the path because `-` may be given explicitly and equals the default; it
    // still counts as the script, so a second one is refused.
    bool haveScript = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::cout << kHelp;
            return 0;
        }
        // The following argument is taken whatever it looks like, so `--assets --store` names a
        // directory called --store. As the last argument, the option falls through to the next
        // branch and its error.
        if ((a == "--assets" || a == "--store") && i + 1 < argc) {
            (a == "--assets" ? options.assetsDir : options.storeFile) = argv[++i];
        } else if (a == "--assets" || a == "--store") {
            std::cerr << "quillor-sim: " << a << " needs a value\n";
            return 2;
        } else if (!haveScript && (a == "-" || a.rfind("--", 0) != 0)) {
            // Only a leading double dash marks an unknown option. A name such as `-x` is taken as
            // a script file.
            scriptPath = a;
            haveScript = true;
        } else {
            std::cerr << "quillor-sim: unknown argument `" << a << "` (see --help)\n";
            return 2;
        }
    }

    std::stringstream text;
    if (scriptPath == "-") {
        text << std::cin.rdbuf();
    } else {
        std::ifstream in(scriptPath);
        if (!in) {
            std::cerr << "quillor-sim: cannot read " << scriptPath << "\n";
            return 2;
        }
        text << in.rdbuf();
    }
    // Prefix for the error messages, so that piped input has a name too.
    std::string name = scriptPath == "-" ? "<stdin>" : scriptPath;
    sim::ParseResult parsed = sim::parseScript(text.str());
    if (!parsed.ok()) {
        std::cerr << name << ": " << parsed.error << "\n";
        return 2;
    }
    sim::Simulator simulator(options);
    sim::Outcome outcome = simulator.run(parsed.commands, std::cout);
    // An outcome's status serves directly as the exit status, with the reason printed only when it
    // is not 0.
    if (outcome.status != 0) std::cerr << name << ": " << outcome.message << "\n";
    return outcome.status;
}

#pragma once

#include "app/Units.h"

#include <memory>

class TForm1;
class TVelmarData;

// The objects of one run of the program, made in the start-up order (units,
// data folder, main window, data module, the window's list callbacks) and
// undone in the reverse order. The program, its tools and benchmarks share it.
class ProgramSession {
public:
    ProgramSession();
    ~ProgramSession();
    ProgramSession(const ProgramSession &) = delete;
    ProgramSession &operator=(const ProgramSession &) = delete;

    TForm1 &form() { return *m_form; }
    TVelmarData &data() { return *m_data; }

    // Shows the window and lets events through until its start-up has finished;
    // false when the window closed (no databases) or the time ran out.
    bool showAndWaitForStartup(int timeoutMs = 30000);
    // Shows the window and runs the event loop until it closes. The exit
    // status: 1 when a database failure ended the start-up.
    int run();

private:
    struct Units {
        Units() { initUnits(); }
        ~Units() { finalizeUnits(); }
    } m_units;
    std::unique_ptr<TForm1> m_form;
    std::unique_ptr<TVelmarData> m_data;
};

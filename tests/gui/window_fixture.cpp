#include "window_fixture.h"

#include <wx/listctrl.h>

#include "gui_support.h"

namespace {

const std::string kGameFolder = "C:\\Games\\Docking Station";

std::string cellText(wxListCtrl& list, long row, int column) {
    return list.GetItemText(row, column).utf8_string();
}

}  // namespace

void installHealthyDockingStation(EmulatedSystem& system,
                                  std::function<EngineReply(const std::string& request)> handler) {
    EngineSetup engine;
    engine.handler = std::move(handler);
    engine.gameName = "Docking Station";
    engine.exeName = u"engine.exe";
    engine.imagePath = kGameFolder + "\\engine.exe";
    installEngine(system, engine);
    system.addFile(kGameFolder + "\\machine.cfg",
                   "\"Game Name\" \"Docking Station\"\r\n"
                   "\"Main Directory\" \"" +
                       kGameFolder +
                       "\\\"\r\n"
                       "\"Catalogue Directory\" \"" +
                       kGameFolder + "\\Catalogue\\\"\r\n");
}

void setDefaultGames(EmulatedSystem& system, const std::string& cyberLife,
                     const std::string& gameware) {
    if (!cyberLife.empty()) {
        system.setRegistryString("Software\\CyberLife Technology\\Creatures Engine", "Default Game",
                                 cyberLife);
    }
    if (!gameware.empty()) {
        system.setRegistryString("Software\\Gameware Development\\Creatures Engine", "Default Game",
                                 gameware);
    }
    for (const char* company : {"CyberLife Technology", "Gameware Development"}) {
        const std::string key = std::string("Software\\") + company + "\\Docking Station";
        system.setRegistryString(key, "Main Directory", kGameFolder);
        system.setRegistryString(key, "Catalogue Directory", kGameFolder + "\\Catalogue");
    }
}

std::vector<std::vector<std::string>> listRows(wxListCtrl& list) {
    std::vector<std::vector<std::string>> rows;
    for (long row = 0; row < list.GetItemCount(); ++row) {
        rows.push_back({cellText(list, row, 0), cellText(list, row, 1), cellText(list, row, 2),
                        cellText(list, row, 3)});
    }
    return rows;
}

std::vector<std::vector<std::string>> rowsFor(const std::vector<DiagnosticResult>& results) {
    std::vector<std::vector<std::string>> rows;
    for (const DiagnosticResult& result : results) {
        rows.push_back({categoryWord(result.category), result.testName, statusWord(result.status),
                        result.details});
    }
    return rows;
}

MainWindow& WindowTest::openWindow() {
    window = new MainWindow(system);
    showAndWait(*window);
    return *window;
}

void WindowTest::showResults(std::vector<DiagnosticResult> results) {
    window->diagnostics().results = std::move(results);
    window->populateList();
}

void WindowTest::TearDown() {
    if (window != nullptr) destroyAndWait(window);
    EXPECT_TRUE(wxTopLevelWindows.empty());
    EXPECT_TRUE(system.nothingOpen());
}

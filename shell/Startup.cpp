/*
 * Brings the game from choosing its folder to the loading screen, and takes it down again.
 * initWindow prepares folders, texts, settings and the window, then calls initGame for tables,
 * input, sound, textures and view values. The steps share globals, so their order matters: the
 * texts need dataFolder, the window needs the video mode, and the labels need the texts. Failures
 * end in different ways: a bad start-up table exits at once, other failures return 0, and a
 * missing device or server selection still returns 1 and leaves the ending to a posted quit.
 */
#include "shell/Startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/GL.h"
#include "engine/GlWindow.h"
#include "engine/Input.h"
#include "engine/MathFunction.h"
#include "engine/Music.h"
#include "engine/Pen.h"
#include "engine/ShapeManager.h"
#include "engine/SkeletonManager.h"
#include "engine/SoundBuffer.h"
#include "engine/SoundTable.h"
#include "engine/TextureManager.h"
#include "platform/base/GamePath.h"
#include "platform/base/MessageBox.h"
#include "platform/process/Process.h"
#include "platform/registry/RegistryStore.h"
#include "platform/window/Window.h"
#include "shell/Clock.h"
#include "shell/CharacterProfiles.h"
#include "shell/ConfigFile.h"
#include "shell/DefaultKeys.h"
#include "shell/Hangul.h"
#include "shell/InterfaceHooks.h"
#include "shell/InterfaceSounds.h"
#include "shell/InterfaceText.h"
#include "shell/InterfaceTextures.h"
#include "shell/KitPanels.h"
#include "shell/MainWindow.h"
#include "shell/MapInfo.h"
#include "shell/MenuMouse.h"
#include "shell/RegistrySettings.h"
#include "shell/ScreenState.h"
#include "shell/ServerSelection.h"
#include "shell/SettingsRecords.h"
#include "shell/ShellHooks.h"
#include "shell/ShortLabels.h"
#include "shell/SkirmishInfo.h"
#include "shell/TextTable.h"
#include "shell/TitleScreen.h"

char dataFolder[261] = {};
char mapInfoFolder[261] = {};
char stageFolder[261] = {};
int screenWidth = platform::kClientWidth;
int screenHeight = platform::kClientHeight;
int windowWidth = 640;
int windowHeight = 480;
int desktopWidth = 0;
int desktopHeight = 0;
int desktopBits = 0;
int simpleMenu = 0;
int inputCreated = 0;
float virtualScaleX = 1.0f;
float virtualScaleY = 1.0f;
int screenCentreX = 320;
int screenCentreY = 240;
int interfaceVolume = 0;

namespace {
// The display-mode change's choice, taken by the window when it is made.
bool fullScreenWanted = false;

struct VideoMode {
    int width;
    int height;
};
// The index is the stored videoMode, so the order must stay as it is: mode 5 is 512x384, smaller
// than mode 0.
constexpr VideoMode kVideoModes[] = {{640, 480},  {800, 600}, {1024, 768}, {1280, 1024},
                                     {1600, 1200}, {512, 384}, {400, 300},  {1152, 864}};

struct DisplayChangeText {
    int result;
    int line;
};
// Pairs a display-change result with its text line. A result without a row, such as 0, shows no
// box.
constexpr DisplayChangeText kDisplayChangeTexts[] = {{1, 103}, {-4, 104}, {-5, 105}, {-1, 106}, {-2, 107}, {-3, 108}};
constexpr int kDisplayChangeCaption = 100;

// A line number outside the table gives an empty string instead of a read past textTable.
const char* textLine(int line) { return line >= 0 && line < kTextTableLines ? textTable[line] : ""; }

constexpr const char* kDataFolderName = "initdata";

// The empty folder is refused first because it would otherwise become "/initdata", a path from the
// root. With the error_code form a failed lookup counts as "no" and does not throw.
bool holdsGame(const std::string& folder) {
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(platform::resolveGamePath(folder + "/" + kDataFolderName), ec);
}
}  // namespace

std::string chooseGameFolder(const std::string& workingFolder, const std::string& programPath) {
    if (holdsGame(workingFolder)) return workingFolder;
    std::string programFolder = std::filesystem::path(programPath).parent_path().string();
    return holdsGame(programFolder) ? programFolder : workingFolder;
}

bool enterGameFolder() {
    std::error_code ec;
    // When the working folder cannot be read this is empty, which holdsGame refuses, so the
    // program's folder is tried next.
    std::string working = std::filesystem::current_path(ec).string();
    std::string folder = chooseGameFolder(working, platform::ownProgramPath());
    // Also true when neither folder holds the game: the working folder is kept and start-up goes
    // on.
    if (folder == working) return true;
    std::filesystem::current_path(folder, ec);
    if (ec) {
        std::fprintf(stderr, "qorvgame: cannot enter the game folder %s: %s\n", folder.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool videoModeSize(int mode, int& width, int& height) {
    if (mode < 0 || mode >= static_cast<int>(std::size(kVideoModes))) return false;
    width = kVideoModes[mode].width;
    height = kVideoModes[mode].height;
    return true;
}

void initFolders() {
    std::memset(dataFolder, 0, sizeof dataFolder);
    std::memset(mapInfoFolder, 0, sizeof mapInfoFolder);
    std::memset(stageFolder, 0, sizeof stageFolder);
    // The trailing slash is part of the value, since loaders such as loadSkirmishInfo append the
    // file name directly.
    std::strcpy(dataFolder, "initdata/");
    std::strcpy(mapInfoFolder, "initdata/");
    std::strcpy(stageFolder, "stage/");
}

void applyVideoMode() {
    // Set first because videoModeSize leaves both untouched for a number outside its table, so a
    // bad videoMode in the settings gives a 640x480 window.
    windowWidth = 640;
    windowHeight = 480;
    videoModeSize(videoSettings.videoMode, windowWidth, windowHeight);
    simpleMenu = videoSettings.simpleMenu;
}

bool videoModeFillsDesktop(int width, int height, int desktopWidth, int desktopHeight) {
    // One side is enough: 1600x1200 on a 1920x1080 desktop fills it, because 1200 >= 1080, while
    // 1280x1024 stays a window.
    return width >= desktopWidth || height >= desktopHeight;
}

int changeDisplayMode(int width, int height, int flags, int bits) {
    (void)bits;
    // The display's mode is never switched: the game's mode is the window's size, the whole
    // desktop when it is the desktop's size or larger, else a window of its own. Going back to
    // the desktop has nothing to undo.
    if (flags & 4) fullScreenWanted = videoModeFillsDesktop(width, height, desktopWidth, desktopHeight);
    // The result is 0 on every path, for which reportDisplayChange has no row.
    return 0;
}

void reportDisplayChange(int result) {
    for (const DisplayChangeText& t : kDisplayChangeTexts) {
        if (t.result == result) {
            platform::showMessageBox(textLine(kDisplayChangeCaption), textLine(t.line));
            return;
        }
    }
}

void setDefaultDrawState(int width, int height) {
    // The menus start from the display window's state; shading is always smooth on our device.
    glWindowSetDefaultState();
    // Must come before setMenuViewport, which takes the aspect from menuAspect and not from its
    // own arguments.
    menuAspect = static_cast<float>(width) / static_cast<float>(height);
    setMenuViewport(width, height);
    projectionKind = 1;
}

// Sets the viewport and rebuilds the projection from menuFov and menuAspect. A caller that changes
// either value must call this again to see it. The modelview matrix is left selected, so later
// transforms do not land in the projection.
void setMenuViewport(int width, int height) {
    using namespace qgl;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(menuFov, menuAspect, 1.0, 20000.0);
    glMatrixMode(GL_MODELVIEW);
}

int initWindow() {
    screenWidth = platform::kClientWidth;
    screenHeight = platform::kClientHeight;
    initFolders();
    // Saves stopped before their rename leave temporaries beside the game's files and the store.
    platform::removeAtomicLeftovers(".", 2);
    platform::removeRegistryStoreLeftovers();
    // Loaded this early because the message boxes further on take their words from textTable.
    if (!loadTextMessages(dataFolder, language)) std::exit(EXITCODE_STARTUP_TABLE);
    // The desktop's size has to be known before changeDisplayMode compares the window with it.
    if (!platform::readDesktopMode(desktopWidth, desktopHeight, desktopBits)) return 0;
    // Defaults go in before the config is read; the other way round they would replace the
    // player's own keys.
    setDefaultKeys();
    loadConfig(dataFolder);
    applyVideoMode();
    // Besides reporting, this call sets fullScreenWanted, which createWindow's placement below
    // depends on.
    reportDisplayChange(changeDisplayMode(windowWidth, windowHeight, 4, videoSettings.colorDepth == 1 ? 32 : 16));
    if (!platform::registerWindowClass("QORV", mainWindowProc)) return 0;
    mainWindow = platform::createWindow("QORV", "QORV", windowWidth, windowHeight,
                                        fullScreenWanted ? platform::WindowPlacement::fullScreen
                                                         : platform::WindowPlacement::centred);
    if (!mainWindow) return 0;
    platform::setTimer(mainWindow, LobbyGameTimer, kLobbyGameTimerPeriod);
    platform::setTimer(mainWindow, LobbyLadderTimer, kLobbyLadderTimerPeriod);
    platform::setTimer(mainWindow, IdleTimer, kIdleTimerPeriod);
    platform::showWindow(mainWindow);
    // Without a render device the quit is already posted; the game is not started on nothing.
    if (!deviceCreated) return 1;
    if (!initGame()) {
        changeDisplayMode(desktopWidth, desktopHeight, 0, desktopBits);
        return 0;
    }
    // Reached only after initGame has succeeded, so the loading screen can rely on its tables and
    // textures.
    screenState = SCREEN_LOADING;
    platform::showSystemCursor(false);
    return 1;
}

// Runs once the window and its device exist. It returns 0 only when input cannot be created; a
// missing sound device does not stop it.
int initGame() {
    installInterfaceHooks();
    installTitleScreens();
    callHook(shellHooks.clearLadderLoggedIn);
    clearServerSelection();
    // Without the launcher's server selection the program closes once the loop runs.
    if (!readServerSelection(language)) {
        // Initialisation still runs to its end after this, and the exit code waits for the posted
        // quit.
        processExitCode = EXITCODE_NO_SERVER_SELECTION;
        postQuit(EXIT_QUIT);
    }
    initMathFunction();
    readCharacterSettings();
    callHook(shellHooks.resetHangarSelection);
    // A missing or damaged start-up table has shown its box; the program ends there.
    if (!loadCharacterProfiles(dataFolder, language) || !loadMapInfo(mapInfoFolder) || !loadSkirmishInfo(dataFolder))
        std::exit(EXITCODE_STARTUP_TABLE);
    copyShortLabels();
    callHook(shellHooks.scanProfiles);
    initInterfaceText();
    initClock();
    ksConversion = 1;
    callHook(shellHooks.setLongTunnelSegment, 0);
    if (!inputCreated) {
        if (!initInput(mainWindow, nullptr)) {
            platform::showMessageBox(textLine(101), textLine(112));
            return 0;
        }
        inputCreated = 1;
    }
    // Without a sound device the game runs silently.
    if (initSound(mainWindow)) loadInterfaceSounds();
    menuCursorX = 310;
    menuCursorY = 230;
    menuFov = 45.0f;
    // Filtering and mipmapping come from videoSettings, so the config must have been read by now.
    // Set 4 is given 80 where the others get 40.
    for (int i = 0; i < textureSetCount; ++i)
        textureSets[i].initBy(".", i == 4 ? 80 : 40, textureSourceArchive, textureSetSizes[i][0], textureSetSizes[i][1],
                              videoSettings.linearFiltering, videoSettings.mipmapping);
    theTextureManager.initBy(&textureSets[0], &textureSets[1], &textureSets[2], &textureSets[3], &textureSets[4],
                             &textureSets[5]);
    textureManager = &theTextureManager;
    penInit("Interface\\PenFont");
    loadFontTextures();
    ShapeManager::openItemFile();
    SkeletonManager::openItemFile();
    callHook(shellHooks.createConsole);
    if (soundEnabled) initSoundTable("Data/Sound.dat", 100);
    loadingPictureId = interfaceTextureIdBy(loadingPictureName);
    setMenuCamera(500.0f, 400.0f);
    resetMenuFrameTiming();
    setTextColor(0, 1, 0, 1);
    qgl::glClearColor(0, 0, 0, 1);
    inputCooldown = 5.0f;
    // The factors are 1/640 and 1/480, so a 640 x 480 target gives scales of 1.0 and a centre of
    // 320, 240.
    virtualScaleX = static_cast<float>(screenWidth) * 0.0015625f;
    screenCentreX = screenWidth / 2;
    virtualScaleY = static_cast<float>(screenHeight) * 0.0020833334f;
    screenCentreY = screenHeight / 2;
    noticeOpen = 0;
    GameOrigin = 0;
    // Maps the effect volume linearly: 100 gives 0, 50 gives -1000 and 0 gives -2000.
    interfaceVolume = soundSettings.effectVolume * 20 - 2000;
    stageRunning = 0;
    return 1;
}

// Deletes the Console first, while input, sound and the item files are still open. The sound table
// is released before the sound device, the reverse of the order in which initGame made them.
void shutdownGame() {
    callHook(shellHooks.deleteConsole);
    changeDisplayMode(desktopWidth, desktopHeight, 0, desktopBits);
    platform::showSystemCursor(true);
    releaseInput();
    stopMusic();
    deleteInterfaceSounds();
    releaseSoundTable();
    releaseSound();
    ShapeManager::closeItemFile();
    SkeletonManager::closeItemFile();
}

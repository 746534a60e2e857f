/*
 * Holds the fixed texts shown to the player as compile-time constants: message box texts, the
 * question asked on closing, and status lines. Nothing here chooses or formats; a caller takes one
 * half of a pair and passes it on. The constants are inline, so several sources can include them
 * and still share one definition.
 */
#pragma once

// Every text of the downloader comes as a pair, Korean first; IsKoreanSystem picks one.
struct MessagePair {
    // Pairs are filled by position, so swapping these two fields would swap the languages
    // everywhere without a compile error. Both point to string literals, which live as long as the
    // program and are never freed.
    const char* korean;
    const char* english;
};

namespace patchtext {

// Shown alone, on every system.
inline constexpr char kSocketStartFailed[] = "Windows 소켓 초기화에 실패하였습니다.";
// A plain array, not a pair, so there is no language to pick; the leading space is part of the
// text.
inline constexpr char kWrongCommandLine[] = " Please execute QorvPlay.exe";
inline constexpr char kTitle[] = "Qorv Patch Program";

inline constexpr MessagePair kDnsFailed{"DNS 설정을 다시해 주시기 바랍니다.", "Please check DNS setting on your system."};
inline constexpr MessagePair kNotInstalled{"Qorv가 인스톨 되어 있지 않습니다.", "Please install Qorv."};
inline constexpr MessagePair kRegistryError{
    "레지스트리가 손상되었습니다. \n\n 패치를 다시 실행하시거나 Qorv를 다시 인스톨 해주시기 바랍니다.",
    "Serious error(- Registry checking) occured during patch processing. \n\n Please try again."};
inline constexpr MessagePair kDownloadError{
    "파일 다운로드에서 에러가 났습니다. \n\n 네트웍을 점검해주시기 바랍니다.",
    "Serious error(- File Downloading) occured during patch processing. \n\n Please try again."};
inline constexpr MessagePair kPatchingError{
    "파일 업데이트에서 에러가 났습니다. \n\n 설치된 경로를 다시 확인해주시기 바랍니다.",
    "Serious error(- New version file patching ) occured during patch processing. \n\n Please try again."};
inline constexpr MessagePair kDeleteError{"파일 삭제 에러 ", "File Delete Error"};

// An absent file and an unreachable server have separate texts, because the player can act only on
// the second.
inline constexpr MessagePair kNotOnServer{"Qorv 패치 파일이 서버에 존재하지 않습니다.", "QORV PATCH file NOT existed in server."};
inline constexpr MessagePair kCannotConnect{"네트웍 에러! 서버에 접속할 수 없습니다.", "Network error! Can not connect server."};
inline constexpr MessagePair kTransferError{"잘못된 연산입니다.", "Error !! "};
inline constexpr MessagePair kCannotSave{
    "패치파일을 저장 할 수 없습니다. \n Qorv가 설치되어 있는 디렉토리를 확인하시기 바랍니다.",
    "Can not create patch file on your system."};
// The file names are spelled out inside these texts, so renaming a download means editing them
// here too.
inline constexpr MessagePair kArchiveMissing{"QorvPatch._pc 를 찾을 수 없습니다.", "Can not find QorvPatch._pc"};
inline constexpr MessagePair kListMissing{"PatchInfo.txt 를 찾을 수 없습니다.", "Can not find PatchInfo.txt"};
inline constexpr MessagePair kListDataError{"PatchInfo.txt 에서 데이터 에러가 났습니다. ",
                                            "File data error occured in PatchInfo.txt."};
inline constexpr MessagePair kListTooLong{"PatchInfo.txt 파일이 너무 깁니다.", "PatchInfo.txt is too long."};
inline constexpr MessagePair kArchiveShort{"QorvPatch._pc 파일이 손상되었습니다.", "QorvPatch._pc is damaged."};
inline constexpr MessagePair kCompleted{"Qorv 패치가 끝났습니다.", "Qorv Patch Completed. Enjoy game!"};

// Asked when the window is closed while the patch runs.
inline constexpr MessagePair kStopQuestion{"패치를 멈추시겠습니까?\nQorv는 패치 전 그대로 남습니다.",
                                           "Stop the patch?\nQorv stays as it was before the patch."};

// Status line.
inline constexpr MessagePair kArchiveBegins{"Patch파일을 받고 있습니다. 기다려주십시오.",
                                            "Now Downloading QorvPatch._pc. Please wait..."};
inline constexpr MessagePair kArchiveEnds{"QorvPatch._pc 를 다 받았습니다.", "QorvPatch._pc download completed."};
inline constexpr MessagePair kListBegins{"PatchInfo.txt 를 받고 있습니다.", "Now Downloading PatchInfo.txt. Please wait..."};
inline constexpr MessagePair kListEnds{"다운로드가 완료되었습니다.", "   Download completed."};
// Worded to follow a name: the Korean begins with the particle that attaches directly to it, the
// English with a space.
inline constexpr MessagePair kRecordSuffix{"를 업데이트하고 있습니다. ", " patching. Please waiting ..."};

}  // namespace patchtext

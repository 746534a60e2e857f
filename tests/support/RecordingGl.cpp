/*
 * The destructor detaches the drawing interface before the member device is destroyed.
 */
#include "tests/support/RecordingGl.h"

RecordingGl::RecordingGl() {
    qgl::releaseDevice(nullptr);
    qgl::resetState();
    qgl::createDeviceOn(device);
}

RecordingGl::~RecordingGl() {
    qgl::releaseDevice(nullptr);
    qgl::resetState();
}

// Tests that drive the window's code run on the headless host unless they
// install their own (TTestServices, TQtServices): installed before any test
// starts, as a program installs its host first thing.
#include "platform/HeadlessServices.h"

namespace kerfa {
namespace {

[[maybe_unused]] const THost kBefore = InstallHost(HeadlessHost());

}  // namespace
}  // namespace kerfa

#pragma once
// Registers the member account screens: the scenes and segues of the "User" interface
// (login, registration, terms, the three recovery steps, password change) and the login
// screen as the shell's login screen.
namespace member {

void registerUserScreens();

}  // namespace member

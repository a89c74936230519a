# The tour's screens (sourced by the tour journeys; not a journey itself): from a save folder with settings
# and a stored profile, the main menu's tour level, play the tour, the profile chooser, the storage list the
# stored profile is loaded from (its "Loaded." confirmed), the new season's settings, the question whether
# to start with them, the tour hub and the calendar of the season's first event.

tour_setup() {
  "$tool" save run "$save" 10004 --answers 0
  "$tool" save run "$save" 10001 --user 0 --name Rowan --answers 0
}

# The presses and the stops (the driver's `at`, `press` and `stop`).

at 150; press a          # the strap notice
at 100; press a          # the title
at 60; press down; at 30; press down; at 40; press a   # the tour level
at 80; press a           # play the tour
at 120; stop profile-chooser-to-load
at 20; press down; at 40; press a   # load a profile
at 200; stop storage-list
at 10; press a
at 120; stop profile-loaded
at 30; press a           # "Loaded."
at 150; press a          # the loaded profile
at 200; stop tour-settings
at 10; press a
at 120; stop tour-start-question
at 30; press a
at 200; stop tour-hub
at 100; press a
at 250; stop tour-calendar
at 10; press right
at 60; stop tour-calendar-next-day

tour_frames=$((_t + 20))
tour_input() { presses "${_presses[@]}"; }

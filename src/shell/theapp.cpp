// The one application object lives in the executable alone.

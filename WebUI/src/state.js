// Start-up state shared by the interface modules of the app side.
export const app = {
  bridge: null,
  isSynthVariant: false,
  versionText: "",
  frame: null,
};

// The newest version known to the page ("" when none).
export const viewState = { update: "" };

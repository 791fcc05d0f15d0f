// Element makers for the page: text always goes in as text, never as markup.
export function el(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

// A button that never submits anything.
export function button(className, text) {
  const b = el("button", className, text);
  b.type = "button";
  return b;
}
